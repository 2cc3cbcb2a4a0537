// The page of the 57 switch boxes in their seven group boxes, shared by every simple switch-mask editor, and
// the pair of operations that move a mask into the boxes of a dialog and back.
#pragma once

#include <cstdint>

#include "editors/kit/MaskPage.h"

class CSimpleRulePage : public CMaskPage {
  Q_OBJECT

 public:
  // Box 1242 stands on the page but stays hidden; it still follows the mask shown.
  explicit CSimpleRulePage(QWidget* parent = nullptr);
};

// Checks each box of dialog whose bit is set in mask and unchecks the others.
void SimpleRuleToDialog(QWidget* dialog, int64_t mask);
// Sets the bit of each checked box in mask and clears that of each unchecked one; bits without a box stay.
void SimpleRuleFromDialog(const QWidget* dialog, int64_t& mask);
// The boxes of dialog as a mask (bit set = box checked); bits without a box are 0.
uint64_t ReadSimpleRuleBoxes(const QWidget* dialog);
