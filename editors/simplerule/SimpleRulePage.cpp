#include "editors/simplerule/SimpleRulePage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>
#include <array>

#include "console/controls/DlgKit.h"
#include "editors/simplerule/core/SimpleRuleBits.h"
#include "res/ids/SwitchMaskIds.h"

namespace {

constexpr std::array<int, kSimpleRuleGroupBoxCount> kGroupBoxIds = {
    ids::IDC_SR_GROUP_LAN,  ids::IDC_SR_GROUP_P2P,   ids::IDC_SR_GROUP_HTTP,   ids::IDC_SR_GROUP_FILES,
    ids::IDC_SR_GROUP_CHAT, ids::IDC_SR_GROUP_GAMES, ids::IDC_SR_GROUP_LIBRARY};

// Page columns: the group boxes at these positions stand one below the other.
constexpr std::array<std::array<int, 3>, 3> kColumns = {{{0, 1, 2}, {3, 4, -1}, {5, 6, -1}}};

}  // namespace

CSimpleRulePage::CSimpleRulePage(QWidget* parent) : QWidget(parent) {
  std::array<QGroupBox*, kSimpleRuleGroupBoxCount> groups{};
  std::array<QGridLayout*, kSimpleRuleGroupBoxCount> grids{};
  for (size_t g = 0; g < groups.size(); ++g) {
    groups[g] = MakeControl<QGroupBox>(this, kGroupBoxIds[g], ids::IDS_SR_GROUP_TEXT_FIRST + static_cast<int>(g));
    grids[g] = new QGridLayout(groups[g]);
  }
  std::array<int, kSimpleRuleGroupBoxCount> placed{};
  for (const SimpleRuleBox& box : SimpleRuleBoxes()) {
    auto* check = MakeControl<QCheckBox>(groups[box.groupBox], box.id, ids::IDS_SR_BOX_TEXT_FIRST + box.bit);
    // The hidden box takes no place in the layout.
    if (box.id == ids::IDC_SR_BLOCK_SKYPE) {
      check->hide();
      continue;
    }
    const int n = placed[box.groupBox]++;
    grids[box.groupBox]->addWidget(check, n / 2, n % 2);
  }
  auto* page = new QGridLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  for (size_t c = 0; c < kColumns.size(); ++c) {
    auto* column = new QVBoxLayout;
    for (int g : kColumns[c]) {
      if (g >= 0) column->addWidget(groups[g]);
    }
    column->addStretch();
    page->addLayout(column, 0, static_cast<int>(c));
  }
}

QCheckBox* CSimpleRulePage::Box(int id) const { return FindById<QCheckBox>(this, id); }

void SimpleRuleToDialog(QWidget* dialog, int64_t mask) {
  for (const SimpleRuleBox& box : SimpleRuleBoxes()) {
    if (auto* check = FindById<QCheckBox>(dialog, box.id)) {
      check->setChecked((static_cast<uint64_t>(mask) >> box.bit) & 1);
    }
  }
}

uint64_t ReadSimpleRuleBoxes(const QWidget* dialog) {
  uint64_t boxes = 0;
  for (const SimpleRuleBox& box : SimpleRuleBoxes()) {
    const auto* check = FindById<QCheckBox>(dialog, box.id);
    if (check && check->isChecked()) boxes |= uint64_t{1} << box.bit;
  }
  return boxes;
}

void SimpleRuleFromDialog(const QWidget* dialog, int64_t& mask) {
  mask = ApplySimpleRuleBoxes(mask, ReadSimpleRuleBoxes(dialog));
}
