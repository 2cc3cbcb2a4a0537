/*
 * Merges box states into a mask: with boxed bits 0b0011, mask 0b0101 and boxes 0b0010 give 0b0110.
 */
#include "editors/kit/core/MaskLayout.h"

int64_t ApplyMaskBoxes(const MaskLayout& layout, int64_t mask, uint64_t boxes) {
  const uint64_t boxed = BoxedBits(layout.boxes);
  return static_cast<int64_t>((static_cast<uint64_t>(mask) & ~boxed) | (boxes & boxed));
}
