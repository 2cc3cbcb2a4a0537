// The page of the 49 backup boxes in their five group boxes, shared by the machine and the advanced-rule backup
// editors, and the pair of operations that move a backup mask into the boxes of a dialog and back. Many of its
// box ids are the switch-mask page's too, standing for other bits: the two pages never share a dialog.
#pragma once

#include <cstdint>

#include "editors/kit/MaskPage.h"

class CBackupRulePage : public CMaskPage {
  Q_OBJECT

 public:
  explicit CBackupRulePage(QWidget* parent = nullptr);
};

// Checks each of the 49 boxes of dialog whose bit is set in mask and unchecks the others.
void BackupRuleToDialog(QWidget* dialog, int64_t mask);
// Sets the bit of each checked box in mask and clears that of each unchecked one; the other bits stay.
void BackupRuleFromDialog(const QWidget* dialog, int64_t& mask);
// The 49 boxes of dialog as a mask (bit set = box checked); the other bits are 0.
uint64_t ReadBackupRuleBoxes(const QWidget* dialog);
