#include "console/live/LogView.h"

#include <QHeaderView>
#include <QVBoxLayout>

#include "common/MachineControl.h"
#include "console/controls/ColumnTreeCtrl.h"
#include "console/controls/ConsoleIcons.h"
#include "console/controls/ControlId.h"
#include "res/ids/LiveIds.h"
#include "res/ids/SharedIds.h"

namespace {

QString Wide(std::u16string_view text) { return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

CLogView::CLogView(const std::vector<Column>& columns, QWidget* parent)
    : QWidget(parent), m_tree(new CColumnTreeCtrl(this)) {
  SetControlId(m_tree, ids::IDC_LOG_TREE);
  SetControlId(m_tree->header(), ids::IDC_LOG_HEADER);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_tree);
  // Bitmap 148: image 0 for the root, machines and rows, image 1 for groups.
  m_tree->SetImageList({ConsoleIcon(148), ConsoleIcon(273)});
  for (size_t i = 0; i < columns.size(); ++i)
    m_tree->InsertColumn(static_cast<int>(i), columns[i].title, columns[i].alignment, columns[i].width);
  m_tree->InsertItemFromResource(ids::IDS_ALL_MACHINES, 0);
}

CLogView::~CLogView() = default;

CColumnTreeItem* CLogView::Root() const { return m_tree->GetRootItem(); }

void CLogView::ClearTree() {
  if (Root()) m_tree->DeleteAllItems();
}

void CLogView::ResetTree(const CPolicyStore& store) {
  ClearTree();
  RebuildTree(store);
}

void CLogView::RebuildTree(const CPolicyStore& store) { m_tree->RebuildFromStore(store, ids::IDS_ALL_MACHINES); }

void CLogView::ExpandDefaultGroup() { m_tree->ExpandGroup(0); }

bool CLogView::RenameGroup(int32_t group, std::u16string_view name) {
  CColumnTreeItem* item = m_tree->FindGroupItem(group);
  if (!item) return false;
  m_tree->SetItemText(item, 0, Wide(name));
  return true;
}

bool CLogView::AddGroup(int32_t group, std::u16string_view name) {
  CColumnTreeItem* root = Root();
  if (!root || m_tree->FindGroupItem(group)) return false;
  m_tree->InsertGroupItem(Wide(name), root, group, 1);
  return true;
}

void CLogView::RemoveGroup(int32_t group) {
  if (CColumnTreeItem* item = m_tree->FindGroupItem(group)) m_tree->DeleteItem(item);
}

void CLogView::AddMachine(const CMachineControl& record, int32_t group) {
  if (m_tree->FindMachineByIp(record.m_dwIp)) return;
  CColumnTreeItem* parent = m_tree->FindGroupItem(group);
  if (!parent) parent = m_tree->FindGroupItem(0);
  if (!parent) return;
  m_tree->InsertMachineItem(record, parent, 0);
}

void CLogView::RemoveMachine(const CMachineControl& record) {
  if (CColumnTreeItem* item = m_tree->FindMachineByIp(record.m_dwIp)) m_tree->DeleteItem(item);
}

void CLogView::UpdateMachine(const CMachineControl& record) {
  CColumnTreeItem* item = m_tree->FindMachineByIp(record.m_dwIp);
  if (!item) return;
  m_tree->UpdateMachine(item, record);
}

void CLogView::MoveMachine(const CMachineControl& record, int32_t group) { m_tree->MoveMachineToGroup(record, group); }
