// The meaning of the backup mask: which box shows which bit, in which of the five group boxes, and the one
// rule by which the boxes change a mask (bits without a box keep their value). Bit 1, whole-page backup, has a
// page of its own in the full-page dialog; the machine and advanced-rule editors leave it as stored.
#pragma once

#include <cstddef>
#include <cstdint>

#include "editors/kit/core/MaskLayout.h"

inline constexpr size_t kBackupRuleBoxCount = 49;
inline constexpr int kFullPageBit = 1;

// The 49 boxes in bit order in their five group boxes.
const MaskLayout& BackupRuleLayout();
// Box 1442 alone, showing bit 1, in its group box.
const MaskLayout& FullPageBackupLayout();

// mask with each of the 49 boxed bits taken from boxes (bit set = box checked); the others stay as they are.
int64_t ApplyBackupRuleBoxes(int64_t mask, uint64_t boxes);
