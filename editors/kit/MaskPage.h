// A page of mask boxes built from a mask layout: its group boxes in columns, each with its check boxes in
// rows, every control carrying its id; and the operations that move a mask into the boxes of a dialog and
// back. Pages whose layouts share control ids stand for other bits, so two of them never share a dialog.
#pragma once

#include <QWidget>
#include <cstdint>

#include "editors/kit/core/MaskLayout.h"

class QCheckBox;

class CMaskPage : public QWidget {
  Q_OBJECT

 public:
  explicit CMaskPage(const MaskLayout& layout, QWidget* parent = nullptr);

  QCheckBox* Box(int id) const;
};

// Checks each box of the layout in dialog whose bit is set in mask and unchecks the others.
void MaskToDialog(QWidget* dialog, const MaskLayout& layout, int64_t mask);
// The boxes of the layout in dialog as a mask (bit set = box checked); bits without a box are 0.
uint64_t ReadMaskBoxes(const QWidget* dialog, const MaskLayout& layout);
// Sets the bit of each checked box in mask and clears that of each unchecked one; bits without a box stay.
void MaskFromDialog(const QWidget* dialog, const MaskLayout& layout, int64_t& mask);
