#include "editors/filter/ContentFilterRuleDlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "common/AnsiCodec.h"
#include "common/MachineManager.h"
#include "common/RuleAction.h"
#include "console/controls/DlgKit.h"
#include "console/controls/MachineTreeEx.h"
#include "console/controls/MessageBox.h"
#include "editors/filter/core/ContentFilterEdits.h"
#include "editors/kit/ListEditing.h"
#include "editors/values/ValueDlgs.h"
#include "link/ServerLink.h"
#include "res/ids/PolicyEditorIds.h"
#include "res/ids/SharedIds.h"

CContentFilterRuleDlg::CContentFilterRuleDlg(const ConsoleContext& context, int32_t kind)
    : CRuleTreeDlg(context.m_parent, context, ids::IDD_CONTENT_FILTER_RULE, FilterCaptionId(kind), new QWidget),
      m_kind(kind) {
  QWidget* page = Page();
  m_list = MakeEntryList(page, ids::IDC_ENTRY_LIST);
  auto* add = MakeControl<QPushButton>(page, ids::IDC_FILTER_ADD, ids::IDS_EDITOR_ADD);
  auto* remove = MakeControl<QPushButton>(page, ids::IDC_FILTER_DELETE, ids::IDS_EDITOR_DELETE);
  connect(add, &QPushButton::clicked, this, &CContentFilterRuleDlg::OnAdd);
  connect(remove, &QPushButton::clicked, this, &CContentFilterRuleDlg::OnDelete);
  auto* words = MakeControl<QGroupBox>(page, 0, ids::IDS_FILTER_WORDS);
  words->setLayout(MakeListColumn(m_list, add, remove));

  m_block = MakeControl<QCheckBox>(page, ids::IDC_EDITOR_BLOCK, ids::IDS_EDITOR_BLOCK);
  m_alarm = MakeControl<QCheckBox>(page, ids::IDC_EDITOR_ALARM, ids::IDS_EDITOR_ALARM);
  auto* actions = MakeControl<QGroupBox>(page, 0, ids::IDS_FILTER_ACTIONS);
  auto* boxes = new QHBoxLayout(actions);
  boxes->addWidget(m_block);
  boxes->addWidget(m_alarm);
  boxes->addStretch(1);

  auto* caption = MakeControl<QLabel>(page, ids::IDC_FILTER_CAPTION, FilterCaptionId(kind));
  caption->setWordWrap(true);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(words, 1);
  layout->addWidget(actions);
  layout->addWidget(caption);

  Tree()->FillGroups(CMachineTreeEx::kRuleMode, kNoGroup);
  // The tree would make its root the current item when it takes the focus: no category is shown until the user
  // selects an item.
  add->setFocus();
}

void CContentFilterRuleDlg::ShowCategory(const CContentFilterManager::Category* category) {
  if (!category) return;
  m_list->clear();
  std::vector<std::string> entries;
  category->words.GetAll(entries);
  for (const std::string& entry : entries) m_list->addItem(QString::fromStdU16String(FromAnsi(entry)));
  m_alarm->setChecked((category->m_byOption & kActionAlarm) != 0);
  m_block->setChecked((category->m_byOption & kActionBlock) != 0);
}

void CContentFilterRuleDlg::ShowRule(const CRule& rule) {
  if (const CContentFilterManager* filters = rule.GetContentFilters())
    ShowCategory(&filters->GetCategory(FilterCategoryOf(m_kind)));
}

void CContentFilterRuleDlg::OnItemSelected(QTreeWidgetItem* item) {
  if (!item) return;
  if (item->type() == CMachineTreeEx::kRootItem) {
    // The root stands for group 0, which only a user of every group may see or copy.
    const CPurViewManager* user = m_context.m_store.GetPurView();
    if (!user || user->GetOPGid() != -1) {
      m_group.reset();
      m_list->clear();
      m_alarm->setChecked(false);
      m_block->setChecked(false);
      return;
    }
    m_group = 0;
  } else if (item->type() == CMachineTreeEx::kGroupItem) {
    m_group = CPolicyStore::NormalGroup(static_cast<int32_t>(CMachineTreeEx::GetItemKey(item)));
  } else {
    return;
  }
  if (const CRule* rule = m_context.m_store.GetGroupRule(*m_group)) ShowRule(*rule);
}

CContentFilterManager::Category* CContentFilterRuleDlg::CurrentForEdit() {
  std::vector<int32_t> groups;
  std::vector<std::string> names;
  Tree()->GetCheckedGroups(groups, names);
  CContentFilterManager::Category* current = m_group ? GetFilterCategory(m_context.m_store, m_kind, *m_group) : nullptr;
  if (!current || groups.empty()) {
    ShowStringBox(this, ids::IDS_NO_GROUP_CHECKED);
    return nullptr;
  }
  return current;
}

void CContentFilterRuleDlg::OnAdd() {
  if (!CurrentForEdit()) return;
  CAddKeyWordDlg dialog(this);
  if (dialog.exec() != QDialog::Accepted) return;
  // Looked up again: the dialog ran an event loop.
  CContentFilterManager::Category* current = GetFilterCategory(m_context.m_store, m_kind, *m_group);
  const std::string word = ToAnsi(dialog.m_strText);
  if (!current || current->words.Contains(word)) return;
  current->words.Add(word);
  m_list->addItem(QString::fromStdU16String(FromAnsi(word)));
}

void CContentFilterRuleDlg::OnDelete() {
  if (!CurrentForEdit()) return;
  const QString line = SelectedEntry(m_list);
  if (line.isEmpty() || !ConfirmDelete(this, line)) return;
  if (CContentFilterManager::Category* current = GetFilterCategory(m_context.m_store, m_kind, *m_group))
    current->words.Remove(ToAnsi(line.toStdU16String()));
  RemoveSelectedEntry(m_list);
}

void CContentFilterRuleDlg::OnOK() {
  CContentFilterManager::Category* current = CurrentForEdit();
  if (!current || !LinkReady()) return;
  current->m_byOption = ApplyFilterActions(current->m_byOption, m_alarm->isChecked(), m_block->isChecked());
  if (!m_alarm->isChecked() && !m_block->isChecked()) {
    ShowStringBox(this, ids::IDS_FILTER_NO_ACTION);
    return;
  }
  std::vector<int32_t> groups;
  std::vector<std::string> names;
  Tree()->GetCheckedGroups(groups, names);
  SetGroupContentFilters(m_context.m_store, m_context.m_link.Composer(), Sender(), m_kind, *m_group, groups);
  accept();
}
