// The meaning of the simple switch mask: which box shows which bit, in which group box, and the one rule
// by which the boxes change a mask (bits without a box keep their value).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

struct SimpleRuleBox {
  int bit;       // 0..63
  int id;        // the check box's control id
  int groupBox;  // position of its group box on the page, 0..6
};

inline constexpr size_t kSimpleRuleBoxCount = 57;
inline constexpr size_t kSimpleRuleGroupBoxCount = 7;

// The 57 boxes in bit order.
std::span<const SimpleRuleBox> SimpleRuleBoxes();
// The box of a bit, or null for the seven bits without one.
const SimpleRuleBox* FindSimpleRuleBox(int bit);
// Every bit that has a box.
uint64_t SimpleRuleBoxedBits();

// mask with each boxed bit taken from boxes (bit set = box checked); the bits without a box stay as they are.
int64_t ApplySimpleRuleBoxes(int64_t mask, uint64_t boxes);
