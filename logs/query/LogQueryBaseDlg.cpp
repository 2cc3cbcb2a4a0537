/*
 * Builds the dialog that asks for a log query and, on start, turns its fields into a LogCondition
 * and opens a viewer on it. The form given to the constructor decides which fields, boxes and
 * button ids appear. OnStartQuery leads through the rest: time range, service mask, chosen
 * machines or accounts, then either a local folder at once or a transfer into a folder, usually
 * with a short wait before the viewer. During that wait the dialog is disabled, and m_waiting,
 * m_starts and m_endsInWait decide whether a failed transfer run is told at once or kept until the
 * viewer is up.
 */
#include "logs/query/LogQueryBaseDlg.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <utility>

#include "common/MachineManager.h"
#include "common/SettingsMgr.h"
#include "common/TextHelpers.h"
#include "console/controls/DlgKit.h"
#include "console/controls/InterfaceFileDialog.h"
#include "console/controls/MachineTreeEx.h"
#include "console/controls/MessageBox.h"
#include "console/controls/SectionPicker.h"
#include "console/machines/FindMachineDlg.h"
#include "console/session/ConsoleContext.h"
#include "console/session/ConsoleSettings.h"
#include "logs/query/SelectAccountDlg.h"
#include "logs/transfer/LogTransfer.h"
#include "res/ids/LogQueryIds.h"
#include "res/ids/SharedIds.h"

namespace {

// The machine tree shows the groups whose logs the console user may read.
constexpr int kLogMode = 2;
// Five boxes a row keep the alarm query's 27 within a 768-pixel screen.
constexpr int kServiceColumns = 5;
constexpr int kTreeWidth = 240;
constexpr auto kWaitAfterLastStart = std::chrono::minutes(1);
// 100 ns units between 1601-01-01 and 1970-01-01.
constexpr uint64_t kFileTimeUnixEpoch = 116444736000000000ULL;

// The choose-by buttons in the order of QueryInput::By.
constexpr std::array<std::pair<int, uint32_t>, 6> kChooseBy = {{
    {ids::IDC_QUERY_BY_IP, ids::IDS_QUERY_BY_IP_TEXT},
    {ids::IDC_QUERY_BY_MAC, ids::IDS_QUERY_BY_MAC_TEXT},
    {ids::IDC_QUERY_BY_NAME, ids::IDS_BY_MACHINE_NAME},
    {ids::IDC_QUERY_BY_MARK, ids::IDS_QUERY_BY_MARK_TEXT},
    {ids::IDC_QUERY_BY_ACCOUNT, ids::IDS_QUERY_BY_ACCOUNT_TEXT},
    {ids::IDC_QUERY_BY_KEYWORD, ids::IDS_QUERY_BY_KEYWORD_TEXT},
}};

// A calendar time taken as it is, as the stored records' times are.
uint64_t LocalFileTime(const QDate& date, const QTime& time) {
  // Read as UTC so that no zone or summer time offset shifts the picked time, and cut to whole
  // seconds. 1970-01-02 00:00:00 is 86,400,000 ms, which becomes 116444736000000000 + 864000000000
  // = 116445600000000000. A day before 1970 has negative ms, and the unsigned sum still wraps
  // round to the right value.
  const qint64 ms = QDateTime(date, QTime(time.hour(), time.minute(), time.second()), Qt::UTC).toMSecsSinceEpoch();
  return kFileTimeUnixEpoch + static_cast<uint64_t>(ms) * 10'000;
}

std::string DayOf(const QDate& date) { return DayText(date.year(), date.month(), date.day()); }

QDateTimeEdit* Picker(QWidget* parent, int id, const QString& format, const QDateTime& value) {
  auto* picker = new QDateTimeEdit(value, parent);
  SetControlId(picker, id);
  picker->setDisplayFormat(format);
  // Only a format with a year gets the calendar; a bare HH:mm:ss has no day to pick.
  picker->setCalendarPopup(format.contains(u'y'));
  EditSectionOnClick(picker);
  return picker;
}

}  // namespace

CLogQueryBaseDlg::CLogQueryBaseDlg(const ConsoleContext& context, int32_t presetGroup, uint32_t presetIp,
                                   QueryForm form)
    : QDialog(context.m_parent),
      m_context(context),
      m_consoleOnServer(context.m_consoleOnServer),
      m_presetGroup(presetGroup),
      m_presetIp(presetIp),
      m_form(std::move(form)) {
  SetControlId(this, m_form.templateId);
  setWindowTitle(Str(m_form.caption));

  m_tree = new CMachineTreeEx(&m_context.m_store, this);
  SetControlId(m_tree, ids::IDC_QUERY_TREE);
  m_tree->SetFindDialog(&RunFindMachineDlg);
  m_tree->setMinimumWidth(kTreeWidth);
  m_tree->RebuildFiltered(kLogMode, m_presetGroup, m_presetIp);
  // A preset address is checked only when a group came with it; a group alone is checked as a
  // whole.
  if (m_presetGroup != kNoGroup) {
    if (m_presetIp != kNoAddress) {
      m_tree->CheckMachineByIp(m_presetIp);
    } else {
      m_tree->CheckGroup(m_presetGroup);
    }
  }
  if (QTreeWidgetItem* root = m_tree->GetRootItem()) root->setExpanded(true);

  auto* right = new QVBoxLayout;
  right->addWidget(MakeTimeGroup());
  right->addWidget(MakeChooseGroup());
  if (QWidget* services = MakeServiceGroup()) right->addWidget(services);
  if (m_form.note != 0) {
    auto* note = MakeControl<QLabel>(this, 0, m_form.note);
    note->setWordWrap(true);
    right->addWidget(note);
  }
  right->addWidget(MakeFolderGroup());
  right->addStretch();

  auto* start = MakeControl<QPushButton>(
      this, m_form.startButton,
      m_form.startButton == ids::IDC_QUERY_START ? ids::IDS_QUERY_START_TEXT : ids::IDS_OK_TEXT);
  auto* cancel = MakeControl<QPushButton>(this, m_form.cancelButton, ids::IDS_CANCEL_TEXT);
  start->setDefault(true);
  connect(start, &QPushButton::clicked, this, &CLogQueryBaseDlg::OnStartQuery);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(start);
  buttons->addWidget(cancel);
  right->addLayout(buttons);

  auto* layout = new QHBoxLayout(this);
  layout->addWidget(m_tree, 1);
  layout->addLayout(right, 2);

  // Setting a check mark from code sends no clicked signal, so the handlers are called once by
  // hand to bring the enabled states in line with the marks set above. OnSpecify needs its box,
  // which not every query kind has.
  OnChooseBy(QueryInput::kByIp);
  if (m_specify) OnSpecify();
  OnLocal();
}

CLogQueryBaseDlg::~CLogQueryBaseDlg() = default;

QWidget* CLogQueryBaseDlg::MakeTimeGroup() {
  auto* group = MakeControl<QGroupBox>(this, 0, ids::IDS_QUERY_TIME_GROUP);
  const QDateTime now = QDateTime::currentDateTime();
  const QDate today = now.date();
  FormRow rows[2];
  // Opened on the 5th at 14:20, the range runs from the 4th at 14:20. On the 1st both ends are the
  // same moment, which OnStartQuery accepts, as it refuses only an end before the start.
  if (m_form.datesOnly) {
    // From the same time yesterday (today from the first of the month) to now.
    const QDateTime from = today.day() > 1 ? now.addDays(-1) : now;
    m_startDate = Picker(group, ids::IDC_QUERY_START_DATE, QStringLiteral("yyyy-MM-dd HH:mm:ss"), from);
    // In this layout the end picker carries the id that the other layout gives to the start time,
    // so a lookup by id must know which form is open.
    m_endDate = Picker(group, ids::IDC_QUERY_START_TIME, QStringLiteral("yyyy-MM-dd HH:mm:ss"), now);
    rows[0] = {ids::IDS_QUERY_START_LABEL, 0, m_startDate};
    rows[1] = {ids::IDS_QUERY_END_LABEL, 0, m_endDate};
  } else {
    m_startDate = Picker(group, ids::IDC_QUERY_START_DATE, QStringLiteral("yyyy-MM-dd"), now);
    m_startTime = Picker(group, ids::IDC_QUERY_START_TIME, QStringLiteral("HH:mm:ss"), QDateTime(today, QTime(0, 0)));
    m_endDate = Picker(group, ids::IDC_QUERY_END_DATE, QStringLiteral("yyyy-MM-dd"), now);
    m_endTime = Picker(group, ids::IDC_QUERY_END_TIME, QStringLiteral("HH:mm:ss"), QDateTime(today, QTime(23, 59, 59)));
    rows[0] = {ids::IDS_QUERY_START_LABEL, 0, m_startDate, m_startTime};
    rows[1] = {ids::IDS_QUERY_END_LABEL, 0, m_endDate, m_endTime};
  }
  group->setLayout(MakeForm(group, rows));
  return group;
}

QWidget* CLogQueryBaseDlg::MakeChooseGroup() {
  auto* group = MakeControl<QGroupBox>(this, 0, ids::IDS_QUERY_CHOOSE_GROUP);
  auto* grid = new QGridLayout(group);
  m_chooseBy = new QButtonGroup(group);
  for (size_t by = 0; by < kChooseBy.size(); ++by) {
    auto* button = MakeControl<QRadioButton>(group, kChooseBy[by].first, kChooseBy[by].second);
    // The button's id in the group is its index in kChooseBy, and Input casts it straight to
    // QueryInput::By. Reordering the table without the enum would make a button choose by
    // something else.
    m_chooseBy->addButton(button, static_cast<int>(by));
    grid->addWidget(button, static_cast<int>(by / 3), static_cast<int>(by % 3));
  }
  m_chooseBy->button(QueryInput::kByIp)->setChecked(true);
  connect(m_chooseBy, &QButtonGroup::idClicked, this, &CLogQueryBaseDlg::OnChooseBy);
  grid->addWidget(MakeControl<QLabel>(group, 0, ids::IDS_QUERY_TEXT_HINT), 2, 0, 1, 3);
  m_text = new QLineEdit(group);
  SetControlId(m_text, ids::IDC_QUERY_TEXT);
  m_selectAccount = MakeControl<QPushButton>(group, ids::IDC_QUERY_SELECT_ACCOUNT, ids::IDS_QUERY_SELECT_ACCOUNT_TEXT);
  connect(m_selectAccount, &QPushButton::clicked, this, &CLogQueryBaseDlg::OnSelectAccount);
  grid->addWidget(m_text, 3, 0, 1, 2);
  grid->addWidget(m_selectAccount, 3, 2);
  return group;
}

QWidget* CLogQueryBaseDlg::MakeServiceGroup() {
  const QueryServices& services = ServicesOf(m_form.kind);
  if (services.boxes.empty()) return nullptr;
  // The captions come as one string parted by '|', and box takes the next one at each call. The
  // order of the calls is therefore the order of the texts: specify, only blocked, then the
  // services as listed. A box left over when the texts run out gets an empty caption.
  QStringList texts = Str(m_form.boxTexts).split(u'|');
  auto* group = MakeControl<QGroupBox>(this, 0, ids::IDS_QUERY_SERVICES_GROUP);
  auto* layout = new QVBoxLayout(group);
  auto box = [&](int id) {
    auto* check = new QCheckBox(texts.isEmpty() ? QString() : texts.takeFirst(), group);
    SetControlId(check, id);
    return check;
  };
  if (services.hasSpecifyBox) {
    m_specify = box(query_box::kSpecify);
    connect(m_specify, &QCheckBox::clicked, this, &CLogQueryBaseDlg::OnSpecify);
    layout->addWidget(m_specify);
  }
  // Made here to take its caption in turn, but put into the layout only after the service boxes.
  if (services.hasOnlyBlockedBox) m_onlyBlocked = box(query_box::kOnlyBlocked);

  // The alarm query's boxes stand in their sections, the others' in one grid.
  const QStringList sectionTitles = Str(ids::IDS_WARN_QUERY_SECTIONS).split(u'|');
  std::map<int, QGridLayout*> grids;
  for (const ServiceBox& service : services.boxes) {
    // A reference into the map: a section's first box finds null here, and the grid made for it
    // below is kept for the section's later boxes.
    QGridLayout*& grid = grids[service.section];
    if (!grid && m_form.kind == QueryKind::kWarn) {
      auto* section = new QGroupBox(sectionTitles.value(service.section), group);
      layout->addWidget(section);
      grid = new QGridLayout(section);
    } else if (!grid) {
      grid = new QGridLayout;
      layout->addLayout(grid);
    }
    QCheckBox* check = box(service.controlId);
    check->setChecked(service.checkedAtOpen);
    // The number of boxes already in the grid gives the next cell: with 7 there, 7 / 5 and 7 % 5
    // give row 1, column 2.
    const int index = grid->count();
    grid->addWidget(check, index / kServiceColumns, index % kServiceColumns);
    m_boxes[service.controlId] = check;
  }
  if (m_onlyBlocked) layout->addWidget(m_onlyBlocked);
  return group;
}

QWidget* CLogQueryBaseDlg::MakeFolderGroup() {
  auto* group = MakeControl<QGroupBox>(this, 0, ids::IDS_QUERY_LOCAL_GROUP);
  m_local = MakeControl<QCheckBox>(group, ids::IDC_QUERY_LOCAL, ids::IDS_QUERY_LOCAL_TEXT);
  m_folder = new QLineEdit(group);
  SetControlId(m_folder, ids::IDC_QUERY_FOLDER);
  m_browse = MakeControl<QPushButton>(group, ids::IDC_QUERY_BROWSE, ids::IDS_QUERY_BROWSE_TEXT);
  connect(m_local, &QCheckBox::clicked, this, &CLogQueryBaseDlg::OnLocal);
  connect(m_browse, &QPushButton::clicked, this, &CLogQueryBaseDlg::OnBrowse);
  // On the server's machine the server's own log folder is read where it lies.
  if (m_consoleOnServer) {
    m_folder->setText(QString::fromStdU16String(m_context.m_admin.settings.m_General.LogPath));
    m_local->setChecked(true);
  } else {
    m_folder->setText(QString::fromStdU16String(m_context.m_settings.LogPath));
  }
  auto* layout = new QGridLayout(group);
  layout->addWidget(m_local, 0, 0, 1, 2);
  layout->addWidget(m_folder, 1, 0);
  layout->addWidget(m_browse, 1, 1);
  return group;
}

void CLogQueryBaseDlg::OnChooseBy(int by) { m_selectAccount->setEnabled(by == QueryInput::kByAccount); }

void CLogQueryBaseDlg::OnSpecify() {
  const bool specify = m_specify->isChecked();
  for (const ServiceBox& service : ServicesOf(m_form.kind).boxes) {
    // MakeServiceGroup filled m_boxes from this same list, so each id is there; at would throw on
    // one that is not.
    QCheckBox* check = m_boxes.at(service.controlId);
    check->setEnabled(specify);
    // Ticking adds the default marks but clears none. Unticking only disables the boxes: their
    // marks stay, and CheckedBoxes still reports them, just without kSpecify.
    if (specify && service.checkedWithSpecify) check->setChecked(true);
  }
}

void CLogQueryBaseDlg::OnLocal() {
  // For a form without this link the folder edit and the browse button stay enabled whatever the
  // local box says.
  if (!m_form.localEnablesFolder) return;
  m_folder->setEnabled(m_local->isChecked());
  m_browse->setEnabled(m_local->isChecked());
}

void CLogQueryBaseDlg::OnBrowse() {
  const QString folder = AskFolderPath(this, Str(ids::IDS_QUERY_FOLDER_TITLE), m_folder->text());
  if (folder.isEmpty()) return;
  // Saved as soon as it is picked, so it outlasts a cancelled query. It is also the base folder of
  // later transfers, which read the setting and not the edit.
  m_context.m_settings.LogPath = folder.toStdU16String();
  m_context.m_settings.SaveAll(false);
  m_folder->setText(folder);
}

void CLogQueryBaseDlg::OnSelectAccount() {
  CSelectAccountDlg picker(this, m_context.m_admin.accounts);
  if (picker.exec() != QDialog::Accepted) return;
  for (const std::u16string& name : picker.Result()) {
    // A name whose key is 0 is passed over. Each use of the picker adds to the accounts picked
    // before; nothing here takes one out again.
    if (const uint64_t key = AccountNameToKey(name); key != 0) m_pickedAccounts.insert(key);
  }
}

std::set<int> CLogQueryBaseDlg::CheckedBoxes() const {
  std::set<int> checked;
  for (const auto& [id, check] : m_boxes)
    if (check->isChecked()) checked.insert(id);
  // These two boxes are kept outside m_boxes and are null where the query kind does not have them,
  // so they are added by hand.
  if (m_specify && m_specify->isChecked()) checked.insert(query_box::kSpecify);
  if (m_onlyBlocked && m_onlyBlocked->isChecked()) checked.insert(query_box::kOnlyBlocked);
  return checked;
}

QueryInput CLogQueryBaseDlg::Input() const {
  QueryInput input;
  // Some button is always checked: the constructor's groups start with kByIp, and an exclusive
  // group does not let the user clear it. Without one, checkedId would be -1.
  input.by = static_cast<QueryInput::By>(m_chooseBy->checkedId());
  input.text = m_text->text().toStdU16String();
  m_tree->GetCheckedIpSet(input.checkedIps);
  m_tree->GetCheckedMacSet(input.checkedMacs);
  const QTreeWidgetItem* root = m_tree->GetRootItem();
  input.rootChecked = root && CMachineTreeEx::GetState(root) == Qt::Checked;
  input.preset = m_presetGroup != kNoGroup || m_presetIp != kNoAddress;
  input.pickedAccounts = m_pickedAccounts;
  return input;
}

bool CLogQueryBaseDlg::BuildCondition(LogCondition& condition) {
  std::vector<uint32_t> boxes;
  // The leading :: is needed, as this member's own name hides the free function.
  const bool complete = ::BuildCondition(Input(), m_context.m_store, condition, boxes);
  // The messages are shown even when the condition is complete; only the returned flag decides
  // whether the query goes on.
  for (uint32_t box : boxes) ShowStringBox(this, box);
  return complete;
}

void CLogQueryBaseDlg::ReadRange(LogCondition& condition, std::string& startDay, std::string& endDay) const {
  const QDateTime start = m_startDate->dateTime();
  const QDateTime end = m_endDate->dateTime();
  // The form with date and time in one picker makes no separate time pickers, so the time comes
  // from the date picker itself.
  const QTime startTime = m_startTime ? m_startTime->time() : start.time();
  const QTime endTime = m_endTime ? m_endTime->time() : end.time();
  condition.start = LocalFileTime(start.date(), startTime);
  condition.end = LocalFileTime(end.date(), endTime);
  startDay = DayOf(start.date());
  endDay = DayOf(end.date());
}

int CLogQueryBaseDlg::WaitMs() {
  switch (m_form.wait) {
    case Wait::kOneSecond:
      return 1000;
    case Wait::kTwoSeconds:
      return 2000;
    case Wait::kFirstInMinute:
      break;
  }
  std::optional<std::chrono::steady_clock::time_point>& last = m_context.m_settings.LastTransferTick;
  const auto now = std::chrono::steady_clock::now();
  // Within the minute the tick is left alone, so the minute counts from the last start that
  // waited, not from the last start. Starts at 0, 30 and 61 seconds wait 1000, 0 and 1000 ms. The
  // tick lives in the settings, so another dialog using the same settings shares it.
  if (last && now - *last <= kWaitAfterLastStart) return 0;
  last = now;
  return 1000;
}

void CLogQueryBaseDlg::OnStartQuery() {
  if (m_waiting) return;
  LogCondition condition;
  std::string startDay;
  std::string endDay;
  ReadRange(condition, startDay, endDay);
  if (condition.end < condition.start) {
    ShowStringBox(this, ids::IDS_BAD_TIME_RANGE);
    return;
  }
  condition.serviceMask = ServiceMask(m_form.kind, CheckedBoxes());
  // By then the user has been shown what BuildCondition had to say, so nothing is added here.
  if (!BuildCondition(condition)) return;

  if (m_local->isChecked()) {
    condition.folder = std::filesystem::path(m_folder->text().toStdString());
    ShowViewer(condition, nullptr);
    return;
  }
  CConsoleSettings& settings = m_context.m_settings;
  // Built from the setting each time, not from the edit: a second start would otherwise append the
  // server name again. With "/logs" and "srv1" the folder is "/logs/srv1". What was typed into the
  // edit is overwritten below; it counts only for a local query.
  std::u16string folder = settings.LogPath;
  if (!m_consoleOnServer && !settings.ServerName.empty()) folder += u"/" + settings.ServerName;
  m_folder->setText(QString::fromStdU16String(folder));
  condition.folder = std::filesystem::path(m_folder->text().toStdString());
  settings.SaveAll(false);

  // TellRunEnd compares this number, so that a late failure of an earlier transfer is not gathered
  // among those of the new wait.
  const uint64_t start = ++m_starts;
  m_endsInWait.clear();
  std::vector<TransferRequest> requests;
  for (std::u16string_view subtype : m_form.subtypes)
    requests.push_back(SessionTransferRequest(settings, startDay, endDay, folder, subtype));
  const std::shared_ptr<CLogTransfer> transfer = CLogTransfer::Create();
  // Connected before Start, so that a run ending early is not missed. The transfer itself is the
  // context object, because it may outlive the dialog; hence the QPointer, which turns null when
  // the dialog goes. The lambda holds no shared pointer to the transfer, which would then keep
  // itself alive.
  connect(
      transfer.get(), &CLogTransfer::runEnded, transfer.get(),
      [dialog = QPointer<CLogQueryBaseDlg>(this), start](const TransferEnd& end) { TellRunEnd(dialog, start, end); });
  // A program that is missing or does not start has said so: no viewer on a folder nothing fills.
  if (!transfer->Start(this, settings, requests)) return;
  // Asked only after the transfer has started: a failed start must not use up the minute's one
  // wait.
  const int wait = WaitMs();
  if (wait == 0) {
    ShowViewer(condition, transfer);
    return;
  }
  m_waiting = true;
  setEnabled(false);
  // The captured pointer keeps the transfer alive through the wait. With the dialog as context,
  // the call is dropped if the dialog is destroyed first.
  QTimer::singleShot(wait, this, [this, condition, transfer] {
    m_waiting = false;
    setEnabled(true);
    // Told once the viewer is up, over it: a box shown before would end up under the viewer.
    for (const TransferEnd& end : std::exchange(m_endsInWait, {})) {
      // Queued before ShowViewer is called, and TopWindow is asked only when the timer fires, so
      // it can find the viewer as the box's parent. Two runs that failed in the wait give two
      // boxes.
      QTimer::singleShot(0, this, [this, end] { ShowTransferEndBox(QPointer<QWidget>(TopWindow()), end); });
    }
    ShowViewer(condition, transfer);
  });
}

void CLogQueryBaseDlg::TellRunEnd(const QPointer<CLogQueryBaseDlg>& dialog, uint64_t start, const TransferEnd& end) {
  if (end.Succeeded()) return;
  // Kept only if the failure belongs to the start now being waited for. Any other, or one that
  // comes after the dialog has gone, is told by the queued call below.
  if (dialog && dialog->m_waiting && start == dialog->m_starts) {
    dialog->m_endsInWait.push_back(end);
    return;
  }
  // After the transfer's signal has reached every window: the viewer shows the end before a box about it opens.
  QTimer::singleShot(
      0, qApp, [dialog, end] { ShowTransferEndBox(QPointer<QWidget>(dialog ? dialog->TopWindow() : nullptr), end); });
}

QWidget* CLogQueryBaseDlg::TopWindow() {
  // The viewer, or a window it opened, while one is open.
  for (QWidget* window = QApplication::activeModalWidget(); window; window = window->parentWidget()) {
    if (window == this) return QApplication::activeModalWidget();
  }
  return this;
}

void CLogQueryBaseDlg::ShowViewer(const LogCondition& condition, std::shared_ptr<const CLogTransfer> transfer) {
  // Stored before OpenViewer is called, so m_last already holds this query while the viewer opens.
  m_last = condition;
  OpenViewer(condition, std::move(transfer));
}
