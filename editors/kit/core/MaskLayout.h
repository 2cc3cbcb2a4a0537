// A page of mask boxes as data: which check box shows which bit of a 64-bit mask, in which group box it stands
// and with which text, and the one rule by which the boxes change a mask (bits without a box keep their
// value). The switch-mask, backup and full-page pages are three such layouts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

struct MaskBox {
  int bit;              // 0..63
  int id;               // the check box's control id
  int groupBox;         // index of its group box in the layout
  uint32_t textId;      // its text in the string table
  bool hidden = false;  // stands on the page unseen; it still follows the mask shown and is read back
};

struct MaskGroupBox {
  int id;
  uint32_t textId;
  int column;  // the page column it stands in; group boxes of a column stand in layout order
};

struct MaskLayout {
  std::span<const MaskBox> boxes;  // in bit order
  std::span<const MaskGroupBox> groupBoxes;
  int boxesPerRow = 2;  // inside a group box
};

// Every bit that has a box.
constexpr uint64_t BoxedBits(std::span<const MaskBox> boxes) {
  uint64_t bits = 0;
  for (const MaskBox& box : boxes) bits |= uint64_t{1} << box.bit;
  return bits;
}

// mask with each boxed bit taken from boxes (bit set = box checked); the bits without a box stay as they are.
int64_t ApplyMaskBoxes(const MaskLayout& layout, int64_t mask, uint64_t boxes);
