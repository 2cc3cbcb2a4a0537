#include "console/live/NbtInfoView.h"

#include <algorithm>

#include "common/PolicyStore.h"
#include "common/TextHelpers.h"
#include "console/controls/ColumnTreeCtrl.h"
#include "res/ids/LiveIds.h"
#include "res/ids/SharedIds.h"

namespace {

using namespace ids;

std::vector<CLogView::Column> StatisticsColumns() {
  constexpr int right = CColumnTreeCtrl::kAlignRight;
  return {{IDS_ALL_MACHINES, 150},
          {IDS_COL_TODAY_TRAFFIC, 120, right},
          {IDS_COL_TODAY_ONLINE, 120, right},
          {IDS_COL_TODAY_RATE, 120, right},
          {IDS_COL_TODAY_CLICKS, 120, right}};
}

}  // namespace

CNbtInfoView::CNbtInfoView(QWidget* parent) : CLogView(StatisticsColumns(), parent) {}

CNbtInfoView::~CNbtInfoView() = default;

void CNbtInfoView::ShowFigures(CColumnTreeItem* item, const CRule& rule) {
  // The server's figures are signed; a negative one is shown as 0 rather than as a huge unsigned value.
  const uint64_t bytes = static_cast<uint64_t>(std::max<int64_t>(rule.m_stats.m_nTraffic, 0));
  const uint64_t milliseconds = static_cast<uint64_t>(std::max<int64_t>(rule.m_stats.m_nOnlineTime, 0));
  std::u16string traffic, online, rate;
  FormatByteSize(bytes, traffic);
  FormatDuration(milliseconds, online);
  FormatRate(bytes, milliseconds, rate);
  Tree().SetItemTexts(item, {{1, QString::fromStdU16String(traffic)},
                             {2, QString::fromStdU16String(online)},
                             {3, QString::fromStdU16String(rate)},
                             {4, QString::number(rule.m_stats.m_nClickCount) + u' '}});
}

void CNbtInfoView::RefreshGroups(const CPolicyStore& store) {
  CColumnTreeItem* root = Root();
  if (!root) return;
  if (const CRule* global = store.GetGlobalRule()) ShowFigures(root, *global);
  for (int i = 0; i < root->childCount(); ++i) {
    CColumnTreeItem* group = root->child(i);
    if (group->GetKind() != CColumnTreeItem::Kind::Group) continue;
    const int32_t index = group->GetUserData() > 99 ? 0 : group->GetUserData();
    if (const CRule* rule = store.GetGroupRule(index)) ShowFigures(group, *rule);
  }
}

void CNbtInfoView::RefreshMachines(const CPolicyStore& store) {
  CColumnTreeItem* root = Root();
  if (!root) return;
  for (int i = 0; i < root->childCount(); ++i) {
    const CColumnTreeItem* group = root->child(i);
    for (int k = 0; k < group->childCount(); ++k) {
      CColumnTreeItem* machine = group->child(k);
      if (machine->GetKind() != CColumnTreeItem::Kind::Machine) continue;
      if (const CMachineItem* record = store.FindMachineByIp(machine->GetIp()))
        ShowFigures(machine, record->GetOwnRule());
    }
  }
}
