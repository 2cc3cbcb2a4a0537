/*
 * Turns a mask layout into check boxes and moves a 64-bit mask into and out of them. The
 * constructor creates each box under its control id; the free functions later find the boxes by
 * that id in the dialog they are given, so they need no pointer to the page. Reading yields the
 * boxed bits alone, which ApplyMaskBoxes then merges into the old mask.
 */
#include "editors/kit/MaskPage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "console/controls/DlgKit.h"

CMaskPage::CMaskPage(const MaskLayout& layout, QWidget* parent) : QWidget(parent) {
  std::vector<QGroupBox*> groups;
  std::vector<QGridLayout*> grids;
  for (const MaskGroupBox& group : layout.groupBoxes) {
    groups.push_back(MakeControl<QGroupBox>(this, group.id, group.textId));
    grids.push_back(new QGridLayout(groups.back()));
    // Rows of check boxes stand close, so that a page of one box to a row fits a 768-pixel screen.
    grids.back()->setVerticalSpacing(1);
  }
  std::vector<int> placed(groups.size(), 0);
  for (const MaskBox& box : layout.boxes) {
    const auto g = static_cast<size_t>(box.groupBox);
    auto* check = MakeControl<QCheckBox>(groups[g], box.id, box.textId);
    // A hidden box takes no place in the layout.
    if (box.hidden) {
      // The box is created all the same, so that the lookups by id still find it.
      check->hide();
      continue;
    }
    // Counts the visible boxes of each group: with two to a row, the third (n = 2) goes to row 1,
    // column 0.
    const int n = placed[g]++;
    grids[g]->addWidget(check, n / layout.boxesPerRow, n % layout.boxesPerRow);
  }
  int columns = 0;
  for (const MaskGroupBox& group : layout.groupBoxes) columns = std::max(columns, group.column + 1);
  auto* page = new QGridLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  for (int c = 0; c < columns; ++c) {
    auto* column = new QVBoxLayout;
    for (size_t g = 0; g < groups.size(); ++g) {
      if (layout.groupBoxes[g].column == c) column->addWidget(groups[g]);
    }
    // The stretch takes up spare height, so the group boxes of a shorter column stay at the top.
    column->addStretch();
    page->addLayout(column, 0, c);
  }
}

QCheckBox* CMaskPage::Box(int id) const { return FindById<QCheckBox>(this, id); }

void MaskToDialog(QWidget* dialog, const MaskLayout& layout, int64_t mask) {
  for (const MaskBox& box : layout.boxes) {
    if (auto* check = FindById<QCheckBox>(dialog, box.id)) {
      check->setChecked((static_cast<uint64_t>(mask) >> box.bit) & 1);
    }
  }
}

uint64_t ReadMaskBoxes(const QWidget* dialog, const MaskLayout& layout) {
  uint64_t boxes = 0;
  for (const MaskBox& box : layout.boxes) {
    // A box that the dialog lacks reads as unchecked, so MaskFromDialog clears its bit.
    const auto* check = FindById<QCheckBox>(dialog, box.id);
    // The one must be 64 bits wide, because shifting a plain int by 32 or more is undefined.
    if (check && check->isChecked()) boxes |= uint64_t{1} << box.bit;
  }
  return boxes;
}

void MaskFromDialog(const QWidget* dialog, const MaskLayout& layout, int64_t& mask) {
  mask = ApplyMaskBoxes(layout, mask, ReadMaskBoxes(dialog, layout));
}
