// The meaning of the simple switch mask: which box shows which bit, in which group box, and the one rule
// by which the boxes change a mask (bits without a box keep their value).
#pragma once

#include <cstddef>
#include <cstdint>

#include "editors/kit/core/MaskLayout.h"

inline constexpr size_t kSimpleRuleBoxCount = 57;

// The 57 boxes in bit order in their seven group boxes; box 1242 (bit 35) is hidden.
const MaskLayout& SimpleRuleLayout();

// mask with each boxed bit taken from boxes (bit set = box checked); the bits without a box stay as they are.
int64_t ApplySimpleRuleBoxes(int64_t mask, uint64_t boxes);
