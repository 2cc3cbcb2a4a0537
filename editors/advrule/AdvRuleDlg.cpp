/*
 * Builds a page of controls around one rule set and copies values both ways between them and the
 * CAdvRule objects in the store. Choosing an entry makes its name current and loads the controls;
 * after that, handlers find the rule by that name and write their own values into it. Dialogs and
 * message boxes run event loops of their own, so code that goes on after one looks the list or
 * rule up again instead of keeping a pointer. Two flags follow the edits: one also counts a rule
 * merely shown, the other only changes by the user. Saving turns the whole list into one packet
 * and clears both.
 */
#include "editors/advrule/AdvRuleDlg.h"

#include <QByteArray>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <memory>
#include <type_traits>
#include <vector>

#include "common/AdvRuleManager.h"
#include "common/AnsiCodec.h"
#include "common/MachineManager.h"
#include "common/TextHelpers.h"
#include "console/controls/DlgKit.h"
#include "console/controls/MessageBox.h"
#include "console/controls/SectionPicker.h"
#include "console/session/core/LinkGate.h"
#include "editors/advrule/AdvAppRuleDlg.h"
#include "editors/advrule/AdvInfoBackRuleDlg.h"
#include "editors/advrule/AdvPartDlgs.h"
#include "editors/advrule/core/AdvRulePages.h"
#include "editors/values/ValueDlgs.h"
#include "link/ServerLink.h"
#include "res/StringTable.h"
#include "res/ids/AdvRuleIds.h"
#include "res/ids/SharedIds.h"

namespace {

// An entry's rule name as the rule list holds it (ANSI), by which the entry finds its rule.
constexpr int kNameRole = Qt::UserRole;

// Reads the stored bytes, not the visible text, so the lookup does not depend on converting the
// text back to ANSI.
std::string NameOf(const QListWidgetItem& item) { return item.data(kNameRole).toByteArray().toStdString(); }

// Parts outside 0-23, 0-59 and 0-59 give an invalid QTime, which QTimeEdit::setTime ignores, so
// the picker then keeps its earlier time.
QTime TimeOf(int32_t hour, int32_t minute, int32_t second) { return QTime(hour, minute, second); }

}  // namespace

// Only the controls and connections are made here; the names are read from the store at the first
// show. The controls belong to their Qt parents, so the raw pointers in the members need no
// deletion.
CAdvRuleDlg::CAdvRuleDlg(QWidget* parent, CMachineManager& store, CServerLink& link, std::u16string_view title,
                         int32_t type, int32_t id)
    : QWidget(parent),
      m_store(store),
      m_link(link),
      m_title(QString::fromStdU16String(std::u16string(title.substr(0, kPageTitleLength)))),
      m_nRuleType(type),
      m_nRuleId(id) {
  using namespace ids;
  SetControlId(this, IDD_ADV_RULE_PAGE);

  // The names on the left, with their buttons.
  auto* names = MakeControl<QGroupBox>(this, 0, IDS_AR_RULE_NAMES);
  m_names = new QListWidget(names);
  SetControlId(m_names, IDC_AR_RULE_LIST);
  auto* add = MakeControl<QPushButton>(names, IDC_AR_ADD, IDS_AR_ADD);
  auto* rename = MakeControl<QPushButton>(names, IDC_AR_RENAME, IDS_AR_RENAME);
  auto* remove = MakeControl<QPushButton>(names, IDC_AR_DELETE, IDS_AR_DELETE);
  auto* nameButtons = new QHBoxLayout;
  for (QPushButton* button : {add, rename, remove}) nameButtons->addWidget(button);
  auto* left = new QVBoxLayout(names);
  left->addWidget(m_names);
  left->addLayout(nameButtons);

  // The rule's name, time period and weekdays.
  m_name = new QLineEdit(this);
  SetControlId(m_name, IDC_AR_NAME);
  m_name->setReadOnly(true);
  m_useTime = MakeControl<QCheckBox>(this, IDC_AR_USE_TIME, IDS_AR_USE_TIME);
  auto* days = new QGridLayout;
  // The day index gives the control id, the caption id and the bit in m_nWeekdays, so the seven
  // ids in each range must stay consecutive. The grid has four columns: day 5 lands in row 1,
  // column 1.
  for (int day = 0; day < 7; ++day) {
    m_days[day] = MakeControl<QCheckBox>(this, IDC_AR_MONDAY + day, IDS_AR_MONDAY + day);
    days->addWidget(m_days[day], day / 4, day % 4);
    // The clicked signal comes from the user only; setChecked does not emit it, so ShowRule can
    // fill the boxes without reaching OnWeekday.
    connect(m_days[day], &QCheckBox::clicked, this, [this, day] { OnWeekday(day); });
  }
  m_start = new QTimeEdit(this);
  m_end = new QTimeEdit(this);
  for (QTimeEdit* picker : {m_start, m_end}) {
    picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    EditSectionOnClick(picker);
  }
  const FormRow times[] = {
      {IDS_AR_START_TIME, IDC_AR_START_TIME, m_start},
      {IDS_AR_END_TIME, IDC_AR_END_TIME, m_end},
  };

  // The part editors.
  struct PartButton {
    int id;
    void (CAdvRuleDlg::*open)();
  };
  // A row's position also picks its caption, counted from IDS_AR_PART_BUTTON_FIRST, so moving a
  // row without its string puts the wrong text on a button.
  const PartButton partButtons[] = {
      {IDC_AR_IP_RULE, &CAdvRuleDlg::OnEditor<CAdvIPRuleDlg>},
      {IDC_AR_PORT_RULE, &CAdvRuleDlg::OnEditor<CAdvPortRuleDlg>},
      {IDC_AR_KEY_WORD, &CAdvRuleDlg::OnEditor<CAdvKeyWordDlg>},
      {IDC_AR_FILE_DOWN, &CAdvRuleDlg::OnEditor<CAdvFileDownDlg>},
      {IDC_AR_FILE_UP, &CAdvRuleDlg::OnEditor<CAdvFileRuleUPDlg>},
      {IDC_AR_SEND_MAIL, &CAdvRuleDlg::OnEditor<CAdvSendMailRuleDlg>},
      {IDC_AR_RECEIVE_MAIL, &CAdvRuleDlg::OnEditor<CAdvRecvMailRuleDlg>},
      {IDC_AR_APP_RULE, &CAdvRuleDlg::OnEditor<CAdvAppRuleDlg>},
      {IDC_AR_BACKUP_RULE, &CAdvRuleDlg::OnEditor<CAdvInfoBackRuleDlg>},
  };
  auto* parts = new QGridLayout;
  for (size_t i = 0; i < std::size(partButtons); ++i) {
    auto* button = MakeControl<QPushButton>(this, partButtons[i].id, IDS_AR_PART_BUTTON_FIRST + i);
    // Three buttons to a row: index 5 goes to row 1, column 2.
    parts->addWidget(button, static_cast<int>(i / 3), static_cast<int>(i % 3));
    connect(button, &QPushButton::clicked, this, partButtons[i].open);
  }

  auto* note = MakeControl<QGroupBox>(this, 0, IDS_AR_SAVE_NOTE);
  auto* save = MakeControl<QPushButton>(note, IDC_AR_SAVE, IDS_AR_SAVE);
  save->setDefault(true);
  auto* cancel = MakeControl<QPushButton>(note, IDC_AR_CANCEL, IDS_AR_CANCEL);
  auto* closing = new QHBoxLayout(note);
  closing->addStretch();
  closing->addWidget(save);
  closing->addWidget(cancel);

  auto* right = new QVBoxLayout;
  right->addWidget(m_name);
  right->addWidget(m_useTime);
  right->addLayout(days);
  right->addLayout(MakeForm(this, times));
  right->addLayout(parts);
  right->addStretch();
  right->addWidget(note);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(names);
  layout->addLayout(right, 1);

  connect(m_names, &QListWidget::itemSelectionChanged, this, &CAdvRuleDlg::OnSelChangeRuleList);
  connect(add, &QPushButton::clicked, this, &CAdvRuleDlg::OnAddRule);
  connect(rename, &QPushButton::clicked, this, &CAdvRuleDlg::OnRenameRule);
  connect(remove, &QPushButton::clicked, this, &CAdvRuleDlg::OnDeleteRule);
  connect(m_useTime, &QCheckBox::clicked, this, &CAdvRuleDlg::OnUseTimePeriod);
  // Unlike clicked, timeChanged also fires when code sets the time, so code that fills the pickers
  // has to block their signals.
  connect(m_start, &QTimeEdit::timeChanged, this, &CAdvRuleDlg::OnStartTimeChange);
  connect(m_end, &QTimeEdit::timeChanged, this, &CAdvRuleDlg::OnEndTimeChange);
  connect(save, &QPushButton::clicked, this, &CAdvRuleDlg::OnSaveRule);
  connect(cancel, &QPushButton::clicked, this, &CAdvRuleDlg::CancelPressed);
}

// Qt sends a show event each time the tab comes to the front; the flag keeps the names from being
// appended again.
void CAdvRuleDlg::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (m_setUp) return;
  m_setUp = true;
  OnInitDialog();
}

void CAdvRuleDlg::OnInitDialog() {
  // The names in list order; the first is selected and shown.
  const CAdvRuleManager* list = RuleList();
  if (!list) return;
  std::vector<std::string> ruleNames;
  list->CollectNames(ruleNames);
  for (const std::string& name : ruleNames) AppendEntry(name);
  if (ruleNames.empty()) return;
  {
    // Without the blocker the selection signal would show the first rule, and the call below would
    // show it a second time.
    const QSignalBlocker quiet(m_names);
    m_names->setCurrentRow(0);
  }
  MakeCurrent(ruleNames.front());
}

// Null when the rule set cannot be found, which callers have to check. The pointer is not kept in
// a member, because the store can change between two user actions.
CAdvRuleManager* CAdvRuleDlg::RuleList() const { return AdvRuleListOf(m_store, m_nRuleId); }

// Null when no name is current, the rule set is gone or the name is no longer in it. Use the
// pointer only until the next dialog or box.
CAdvRule* CAdvRuleDlg::CurrentRule() const {
  const CAdvRuleManager* list = m_current ? RuleList() : nullptr;
  return list ? list->FindByName(*m_current) : nullptr;
}

CAdvRule* CAdvRuleDlg::RuleOrBox() {
  CAdvRule* rule = CurrentRule();
  if (!rule) ShowStringBox(this, ids::IDS_AR_NO_RULE);
  return rule;
}

// In a QListWidget the current item need not be selected, for example after a Ctrl+click has
// deselected it; such an entry counts as none.
QListWidgetItem* CAdvRuleDlg::SelectedEntry() const {
  QListWidgetItem* item = m_names->currentItem();
  return item && item->isSelected() ? item : nullptr;
}

QListWidgetItem* CAdvRuleDlg::AppendEntry(const std::string& name) {
  // Giving the list widget as parent appends the item at the end and makes the widget its owner.
  auto* item = new QListWidgetItem(QString::fromStdU16String(FromAnsi(name)), m_names);
  item->setData(kNameRole, QByteArray::fromStdString(name));
  return item;
}

void CAdvRuleDlg::MarkChanged() {
  m_bModified = true;
  m_bChanged = true;
}

// If the name is not found, the earlier rule stays current and the controls keep its values.
void CAdvRuleDlg::MakeCurrent(const std::string& name) {
  const CAdvRuleManager* list = RuleList();
  CAdvRule* rule = list ? list->FindByName(name) : nullptr;
  if (!rule) return;
  m_current = rule->m_strName;
  ShowRule(*rule);
}

// Loads the controls first and only then calls TakeTimePeriod, which reads them back into the
// rule; in the other order the values of the previously shown rule would overwrite this one.
void CAdvRuleDlg::ShowRule(CAdvRule& rule) {
  {
    // The controls take the rule's values without running their handlers.
    const QSignalBlocker quietStart(m_start);
    const QSignalBlocker quietEnd(m_end);
    m_name->setText(QString::fromStdU16String(FromAnsi(rule.m_strName)));
    m_useTime->setChecked(rule.m_nTimeEnable != 0);
    // Bit 0 belongs to the first box: a value of 31 ticks days 0 to 4 and leaves days 5 and 6
    // clear.
    for (int day = 0; day < 7; ++day) m_days[day]->setChecked((rule.m_nWeekdays >> day) & 1);
    m_start->setTime(TimeOf(rule.m_nStartHour, rule.m_nStartMinute, rule.m_nStartSecond));
    m_end->setTime(TimeOf(rule.m_nEndHour, rule.m_nEndMinute, rule.m_nEndSecond));
  }
  // Modified, but by nothing the user did.
  m_bModified = true;
  // Mainly sets which controls are enabled, but also writes to the rule: any nonzero m_nTimeEnable
  // becomes 1.
  TakeTimePeriod(rule);
}

// Compares with the visible texts of all entries, including the one being renamed. With "Web
// office" listed, the new name "Web" is refused.
bool CAdvRuleDlg::IsNameRefused(const std::u16string& name) {
  std::vector<std::u16string> entries;
  for (int row = 0; row < m_names->count(); ++row) entries.push_back(m_names->item(row)->text().toStdU16String());
  if (!IsRuleNameTaken(entries, name)) return false;
  ShowStringBox(this, ids::IDS_AR_NAME_TAKEN);
  return true;
}

// Clearing the selection changes nothing here: the rule shown last stays current.
void CAdvRuleDlg::OnSelChangeRuleList() {
  if (const QListWidgetItem* item = SelectedEntry()) MakeCurrent(NameOf(*item));
}

void CAdvRuleDlg::OnAddRule() {
  if (static_cast<size_t>(m_names->count()) >= kMaxAdvRules) {
    ShowStringBox(this, ids::IDS_AR_TOO_MANY_RULES);
    return;
  }
  if (!RuleList()) return;
  CAddAdvRuleDlg dialog(this);
  if (dialog.exec() != QDialog::Accepted) return;
  if (IsNameRefused(dialog.m_strText)) return;
  // Fetched again because the dialog's event loop ran since the check above.
  CAdvRuleManager* list = RuleList();
  if (!list) return;
  MarkChanged();
  const std::string name = ToAnsi(dialog.m_strText);
  auto rule = std::make_unique<CAdvRule>(nullptr);
  rule->m_strName = name;
  // The rule must be in the list before OnSelChangeRuleList runs, since that finds it by name. The
  // list takes ownership, so the local pointer is empty from here on.
  list->Add(std::move(rule));
  QListWidgetItem* item = AppendEntry(name);
  {
    const QSignalBlocker quiet(m_names);
    m_names->setCurrentItem(item);
  }
  OnSelChangeRuleList();
}

// Needs a current rule to open the dialog, but renames the selected one. The rule keeps its place
// in the rule list, while its entry is replaced by a new one at the end of the widget.
void CAdvRuleDlg::OnRenameRule() {
  if (!RuleOrBox()) return;
  CAddAdvRuleDlg dialog(this);
  if (dialog.exec() != QDialog::Accepted) return;
  if (IsNameRefused(dialog.m_strText)) return;
  // The rule of the selected entry takes the name, whichever rule was shown last.
  QListWidgetItem* selected = SelectedEntry();
  CAdvRuleManager* list = RuleList();
  // The lookup needs the old name from the entry, so it has to come before the entry is deleted.
  CAdvRule* rule = selected && list ? list->FindByName(NameOf(*selected)) : nullptr;
  if (!rule) return;
  const std::string name = ToAnsi(dialog.m_strText);
  {
    // Deleting a selected item moves the selection, and the signal would make a neighbouring rule
    // current in the middle of the rename.
    const QSignalBlocker quiet(m_names);
    delete selected;
    m_names->setCurrentItem(AppendEntry(name));
  }
  MarkChanged();
  // The new name must be in the rule before the call below, which looks it up by the new entry's
  // name and replaces the old name in m_current.
  rule->m_strName = name;
  OnSelChangeRuleList();
}

void CAdvRuleDlg::OnDeleteRule() {
  // With no current rule, the handlers that need one show the no-rule box until an entry is
  // selected again.
  m_current.reset();
  QListWidgetItem* selected = SelectedEntry();
  if (!selected) return;
  const std::u16string question = FormatText(LoadStr(ids::IDS_DELETE_QUESTION), {selected->text().toStdU16String()});
  if (ShowMessageBox(this, QString::fromStdU16String(question), BoxButtons::YesNo) != QMessageBox::Yes) return;
  MarkChanged();
  // The rule of the entry goes, found by the name it was listed from.
  if (CAdvRuleManager* list = RuleList()) list->RemoveByName(NameOf(*selected));
  const QSignalBlocker quiet(m_names);
  delete selected;
  // Qt may move the selection to a neighbour after the deletion; this clears it, so that no entry
  // looks chosen while no rule is current.
  m_names->setCurrentRow(-1);
}

void CAdvRuleDlg::OnUseTimePeriod() {
  CAdvRule* rule = CurrentRule();
  if (!rule) {
    // The click has already switched the box, so it is switched back; setChecked does not emit
    // clicked, so this handler is not entered again.
    m_useTime->setChecked(!m_useTime->isChecked());
    ShowStringBox(this, ids::IDS_AR_NO_RULE);
    return;
  }
  MarkChanged();
  TakeTimePeriod(*rule);
}

// Takes the state of the controls as the truth, so they must already show this rule. Switching the
// period off disables the weekday boxes but keeps their bits in the rule.
void CAdvRuleDlg::TakeTimePeriod(CAdvRule& rule) {
  const bool used = m_useTime->isChecked();
  rule.m_nTimeEnable = used ? 1 : 0;
  for (QWidget* control : m_days) control->setEnabled(used);
  m_start->setEnabled(used);
  m_end->setEnabled(used);
  for (int day = 0; day < 7; ++day) TakeWeekday(rule, day);
}

// Changes one bit and leaves the others alone: clearing day 2 (bit value 4) turns 127 into 123.
void CAdvRuleDlg::TakeWeekday(CAdvRule& rule, int day) {
  const int32_t bit = int32_t{1} << day;
  rule.m_nWeekdays = m_days[day]->isChecked() ? rule.m_nWeekdays | bit : rule.m_nWeekdays & ~bit;
}

void CAdvRuleDlg::OnWeekday(int day) {
  CAdvRule* rule = RuleOrBox();
  if (!rule) return;
  TakeWeekday(*rule, day);
  MarkChanged();
}

void CAdvRuleDlg::OnStartTimeChange() {
  CAdvRule* rule = RuleOrBox();
  if (!rule) return;
  const QTime start = m_start->time();
  rule->m_nStartHour = start.hour();
  rule->m_nStartMinute = start.minute();
  rule->m_nStartSecond = start.second();
  MarkChanged();
}

// An accepted end time goes into the rule; a refused one is replaced in the picker by the rule's
// stored time. Only hours and minutes are compared, so 08:00:10 and 08:00:50 both count as 8 and
// 0.
void CAdvRuleDlg::OnEndTimeChange() {
  CAdvRule* rule = RuleOrBox();
  if (!rule) return;
  const QTime start = m_start->time();
  const QTime end = m_end->time();
  if (IsEndAfterStart(start.hour(), start.minute(), end.hour(), end.minute())) {
    rule->m_nEndHour = end.hour();
    rule->m_nEndMinute = end.minute();
    rule->m_nEndSecond = end.second();
    MarkChanged();
    return;
  }
  ShowStringBox(this, ids::IDS_BAD_TIME_RANGE);
  // The picker shows what the rule keeps; the box ran a loop of its own, so the rule is looked up again.
  rule = CurrentRule();
  if (!rule) return;
  // Otherwise putting the old time back would enter this handler again and could bring up the box
  // once more.
  const QSignalBlocker quiet(m_end);
  m_end->setTime(TimeOf(rule->m_nEndHour, rule->m_nEndMinute, rule->m_nEndSecond));
}

template <typename Editor>
void CAdvRuleDlg::OnEditor() {
  const CAdvRule* rule = RuleOrBox();
  if (!rule) return;
  // The editor gets a finder built from the rule's name, not the pointer, and the pointer is not
  // used after exec.
  Editor editor(this, AdvRuleFinderOf(m_store, m_nRuleId, rule->m_strName));
  const bool accepted = editor.exec() == QDialog::Accepted;
  // A part editor has changed the rule in place whichever button closed it; a mask editor writes on OK only.
  if (accepted || std::is_base_of_v<CAdvPartDlg, Editor>) MarkChanged();
}

bool CAdvRuleDlg::OnClose() {
  if (!m_bModified) return true;
  ShowStringBox(this, ids::IDS_AR_CLOSE_MODIFIED);
  return false;
}

// Each check returns before anything is sent, so a refused attempt leaves the flags set and does
// not count as a send. A click that comes too soon after the last send is dropped without a box.
void CAdvRuleDlg::OnSaveRule() {
  if (!m_bModified) return;
  const auto now = m_lastSave.Due();
  if (!now) return;
  if (const uint32_t box = CheckLinkReady(m_link)) {
    ShowStringBox(this, box);
    return;
  }
  const CAdvRuleManager* list = RuleList();
  if (!list) return;
  std::string packet;
  const auto user = static_cast<uint32_t>(m_store.GetPurView()->m_nUserId);
  // A nonzero result is the string id of the box to show; zero means the packet is ready.
  if (const uint32_t box = ComposeRuleList(*list, m_nRuleType, m_nRuleId, user, m_link.Composer(), packet)) {
    ShowStringBox(this, box);
    return;
  }
  m_link.SendString(std::move(packet));
  m_lastSave.Sent(*now);
  // Cleared once the packet is handed to the link, without waiting for an answer from the server.
  m_bModified = false;
  m_bChanged = false;
}
