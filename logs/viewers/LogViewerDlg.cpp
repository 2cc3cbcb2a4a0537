#include "logs/viewers/LogViewerDlg.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "common/AnsiCodec.h"
#include "console/controls/ColumnTreeCtrl.h"
#include "console/controls/ControlId.h"
#include "console/controls/DlgKit.h"
#include "console/controls/EditListCtrl.h"
#include "console/controls/MessageBox.h"
#include "console/session/ExternalProgram.h"
#include "logs/export/PageExportCommands.h"
#include "logs/models/LogOpenActions.h"
#include "logs/models/LogPageSort.h"
#include "logs/records/LogViewerKind.h"
#include "logs/transfer/LogTransfer.h"
#include "logs/viewers/TransferStateLabel.h"
#include "res/ids/LogExportIds.h"
#include "res/ids/LogViewerIds.h"

namespace {

constexpr int kTopArea = 70;  // pixels above the list
constexpr int kMargin = 5;    // at the list's left, right and bottom
constexpr int kCloseWaitMs = 10;
constexpr int kSortAskAbove = 1000;  // stored rows

// A cell that sorts as the viewer's column does: as a number read from the start of its text, or as text.
class LogCell : public QTableWidgetItem {
 public:
  static constexpr int kText = QTableWidgetItem::UserType;
  static constexpr int kNumber = QTableWidgetItem::UserType + 1;

  LogCell(const QString& text, bool numeric) : QTableWidgetItem(text, numeric ? kNumber : kText) {}
  bool operator<(const QTableWidgetItem& other) const override {
    return CompareLogCells(text(), other.text(), type() == kNumber) < 0;
  }
};

QString Text(std::string_view ansi) { return QString::fromStdU16String(FromAnsi(ansi)); }

// The longest text of a column that shows its texts whole: a time, an IPv4 address or a MAC address; '0' stands
// for the widest digit of the list's font, 'F' for its widest hexadecimal digit. Empty for the other columns.
QString WholeTextPattern(uint32_t title) {
  switch (title) {
    case ids::IDS_LOG_COL_TIME:
      return QStringLiteral("0000-00-00 00:00:00");
    case ids::IDS_LOG_COL_IP:
    case ids::IDS_LOG_COL_SRC_IP:
    case ids::IDS_LOG_COL_DST_IP:
      return QStringLiteral("000.000.000.000");
    case ids::IDS_LOG_COL_MAC:
    case ids::IDS_LOG_COL_SRC_MAC:
    case ids::IDS_LOG_COL_DST_MAC:
      return QStringLiteral("FF:FF:FF:FF:FF:FF");
    default:
      return {};
  }
}

// The width at which a cell of list shows pattern uncut: the text, the item's margins and the grid line.
int WholeTextWidth(const QTableView& list, QString pattern) {
  const QFontMetricsF metrics(list.font());
  auto widest = [&metrics](QStringView characters) {
    QChar best = characters.front();
    for (const QChar c : characters)
      if (metrics.horizontalAdvance(c) > metrics.horizontalAdvance(best)) best = c;
    return best;
  };
  pattern.replace(u'F', widest(u"0123456789ABCDEF"));
  pattern.replace(u'0', widest(u"0123456789"));
  const int margin = list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1;
  return static_cast<int>(std::ceil(metrics.horizontalAdvance(pattern))) + 2 * margin + (list.showGrid() ? 1 : 0) + 1;
}

}  // namespace

CLogViewerDlg::CLogViewerDlg(QWidget* parent, ViewerDefinition definition, LogCondition condition,
                             std::shared_ptr<const CLogTransfer> transfer)
    : QDialog(parent), m_definition(std::move(definition)), m_transfer(std::move(transfer)) {
  SetControlId(this, m_definition.templateId);
  setWindowTitle(Str(m_definition.caption));
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);

  // The controls above the list: the buttons, then the counter, the page and the paging.
  auto* head = new QWidget(this);
  head->setFixedHeight(kTopArea);
  auto* buttons = new QHBoxLayout;
  for (const auto& [id, text] : {std::pair{ids::IDC_LOG_EXIT, ids::IDS_LOG_EXIT},
                                 {ids::IDC_LOG_PAUSE, ids::IDS_LOG_PAUSE},
                                 {ids::IDC_LOG_PREVIEW, ids::IDS_LOG_PREVIEW},
                                 {ids::IDC_LOG_PRINT, ids::IDS_LOG_PRINT},
                                 {ids::IDC_LOG_SAVE_EXCEL, ids::IDS_LOG_SAVE_EXCEL},
                                 {ids::IDC_LOG_SAVE_TEXT, ids::IDS_LOG_SAVE_TEXT}})
    buttons->addWidget(Button(head, id, text));
  buttons->addStretch();
  auto edit = [head](int id, bool readOnly) {
    auto* line = new QLineEdit(head);
    SetControlId(line, id);
    line->setReadOnly(readOnly);
    return line;
  };
  m_counter = edit(ids::IDC_LOG_COUNTER, true);
  m_page = edit(ids::IDC_LOG_PAGE, true);
  m_page->setText(QStringLiteral("1"));
  m_goTo = edit(ids::IDC_LOG_GOTO_PAGE, false);
  const int digit = m_counter->fontMetrics().horizontalAdvance(u'0');
  m_counter->setFixedWidth(digit * 24);
  m_page->setFixedWidth(digit * 8);
  m_goTo->setFixedWidth(digit * 8);
  auto* paging = new QHBoxLayout;
  paging->addWidget(MakeControl<QLabel>(head, 0, ids::IDS_LOG_COUNT_LABEL));
  paging->addWidget(m_counter);
  paging->addWidget(MakeControl<QLabel>(head, 0, ids::IDS_LOG_PAGE_LABEL));
  paging->addWidget(m_page);
  for (const auto& [id, text] : {std::pair{ids::IDC_LOG_PREVIOUS, ids::IDS_LOG_PREVIOUS},
                                 {ids::IDC_LOG_NEXT, ids::IDS_LOG_NEXT},
                                 {ids::IDC_LOG_FIRST, ids::IDS_LOG_FIRST},
                                 {ids::IDC_LOG_LAST, ids::IDS_LOG_LAST},
                                 {ids::IDC_LOG_GOTO, ids::IDS_LOG_GOTO}})
    paging->addWidget(Button(head, id, text));
  paging->addWidget(m_goTo);
  paging->addWidget(MakeControl<QLabel>(head, 0, ids::IDS_LOG_PAGE_UNIT));
  auto* transferState = new CTransferStateLabel(head, m_transfer.get());
  paging->addWidget(transferState);
  paging->addStretch();
  auto* headLayout = new QVBoxLayout(head);
  headLayout->setContentsMargins(kMargin, 0, kMargin, 0);
  headLayout->addLayout(buttons);
  headLayout->addLayout(paging);

  m_list = new CEditListCtrl(this);
  SetControlId(m_list, ids::IDC_LOG_LIST);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kMargin, 0, kMargin, kMargin);
  layout->setSpacing(0);
  layout->addWidget(head);
  layout->addWidget(m_list, 1);
  BuildList();
  BuildMenu();

  ILogPage& page = *this;
  m_core = std::make_unique<CLogViewerCore>(std::move(condition), *m_definition.kind, page);
  CLogViewerCore* core = m_core.get();
  connect(m_buttons[ids::IDC_LOG_EXIT], &QPushButton::clicked, this, &CLogViewerDlg::OnExit);
  connect(m_buttons[ids::IDC_LOG_PAUSE], &QPushButton::clicked, this, &CLogViewerDlg::OnPauseResume);
  connect(m_buttons[ids::IDC_LOG_PREVIOUS], &QPushButton::clicked, core, &CLogViewerCore::PreviousPage);
  connect(m_buttons[ids::IDC_LOG_NEXT], &QPushButton::clicked, core, &CLogViewerCore::NextPage);
  connect(m_buttons[ids::IDC_LOG_FIRST], &QPushButton::clicked, core, &CLogViewerCore::FirstPage);
  connect(m_buttons[ids::IDC_LOG_LAST], &QPushButton::clicked, core, &CLogViewerCore::LastPageCommand);
  connect(m_buttons[ids::IDC_LOG_GOTO], &QPushButton::clicked, this, [this] { m_core->GoToPage(m_goTo->text()); });
  connect(m_buttons[ids::IDC_LOG_SAVE_TEXT], &QPushButton::clicked, this, &CLogViewerDlg::OnSaveText);
  connect(m_buttons[ids::IDC_LOG_SAVE_EXCEL], &QPushButton::clicked, this, &CLogViewerDlg::OnSaveExcel);
  connect(m_buttons[ids::IDC_LOG_PREVIEW], &QPushButton::clicked, this, &CLogViewerDlg::OnPreview);
  connect(m_buttons[ids::IDC_LOG_PRINT], &QPushButton::clicked, this, &CLogViewerDlg::OnPreview);
  connect(core, &CLogViewerCore::counterChanged, m_counter, &QLineEdit::setText);
  connect(core, &CLogViewerCore::pageShown, this, [this](int page) { m_page->setText(QString::number(page)); });
  connect(core, &CLogViewerCore::readerEnded, transferState, &CTransferStateLabel::ReaderEnded);

  // Enter anywhere in the dialog goes to the page of edit 1399.
  installEventFilter(this);
  for (QWidget* widget : findChildren<QWidget*>()) widget->installEventFilter(this);
  OpenMaximized(this);
  m_buttons[ids::IDC_LOG_GOTO]->setFocus();
  // While the transfer fills the folder, the reader reads on as it fills, until the transfer has ended.
  if (m_transfer && m_transfer->IsRunning()) {
    m_core->FollowTransfer();
    connect(m_transfer.get(), &CLogTransfer::runEnded, this, [this] {
      if (!m_transfer->IsRunning()) m_core->TransferEnded();
    });
  }
  m_core->Start();
}

CLogViewerDlg::~CLogViewerDlg() {
  // A reader still held in the file system ends on its own; its core goes with it, not with this window.
  CReaderOwner::LeaveWindow(m_core);
}

QPushButton* CLogViewerDlg::Button(QWidget* parent, int id, uint32_t text) {
  auto* button = MakeControl<QPushButton>(parent, id, text);
  // Enter belongs to the go-to command, not to a default button.
  button->setAutoDefault(false);
  m_buttons[id] = button;
  return button;
}

void CLogViewerDlg::BuildList() {
  m_list->setColumnCount(static_cast<int>(m_definition.columns.size()));
  m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_list->setShowGrid(true);
  m_list->setSortingEnabled(false);
  m_list->verticalHeader()->hide();
  // One line a row, as a report list shows it.
  m_list->setWordWrap(false);
  m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 6);
  QStringList titles;
  for (const Column& column : m_definition.columns) titles << Str(column.title);
  m_list->setHorizontalHeaderLabels(titles);
  m_list->horizontalHeader()->setMinimumSectionSize(1);
  for (size_t i = 0; i < m_definition.columns.size(); ++i) {
    const Column& column = m_definition.columns[i];
    int width = column.width;
    if (width > 1) {
      width = CColumnTreeCtrl::ScaledWidth(width, font());
      if (const QString pattern = WholeTextPattern(column.title); !pattern.isEmpty())
        width = std::max(width, WholeTextWidth(*m_list, pattern));
    }
    m_list->setColumnWidth(static_cast<int>(i), width);
  }
  m_list->horizontalHeader()->setSectionsClickable(true);
  connect(m_list->horizontalHeader(), &QHeaderView::sectionClicked, this, &CLogViewerDlg::OnColumnClick);
  if (m_definition.doubleClickCommand != 0)
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this] { RunCommand(m_definition.doubleClickCommand); });
}

void CLogViewerDlg::BuildMenu() {
  if (m_definition.menu.empty()) return;
  auto* menu = new QMenu(this);
  for (const MenuEntry& entry : m_definition.menu) {
    QAction* action = menu->addAction(Str(entry.text));
    SetControlId(action, entry.command);
    connect(action, &QAction::triggered, this, [this, command = entry.command] { RunCommand(command); });
  }
  m_list->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_list, &QWidget::customContextMenuRequested, this,
          [this, menu](const QPoint& at) { menu->popup(m_list->viewport()->mapToGlobal(at)); });
}

void CLogViewerDlg::OnSaveText() {
  TextExportOptions text;
  for (const Column& column : m_definition.columns) text.formats.push_back(column.textFormat);
  text.filter = m_definition.textFilter;
  text.proposed = ExportTimeText() + QStringLiteral("log.txt");
  text.done = ids::IDS_TEXT_SAVED;
  SavePageAsText(this, *m_list, text);
}

void CLogViewerDlg::OnSaveExcel() {
  SavePageAsWorkbook(this, *m_list, QString::fromStdString(m_core->Filter().GetLogPath().string()));
}

void CLogViewerDlg::OnPreview() { PreviewPage(this, *m_list); }

void CLogViewerDlg::ClearPage() {
  m_list->clearContents();
  m_list->setRowCount(0);
}

void CLogViewerDlg::AppendRow(int32_t key, int serial, const LogRow& row) {
  const int at = m_list->rowCount();
  m_list->insertRow(at);
  auto* first = new LogCell(QString::number(serial), true);
  first->setData(Qt::UserRole, key);
  m_list->setItem(at, 0, first);
  for (size_t column = 1; column < m_definition.columns.size(); ++column)
    m_list->setItem(at, static_cast<int>(column),
                    new LogCell(Text(row.Field(column - 1)), m_definition.columns[column].numeric));
}

void CLogViewerDlg::OnPauseResume() { m_core->PauseResume(); }

void CLogViewerDlg::OnExit() { accept(); }

void CLogViewerDlg::CancelNow() {
  m_core->EndNow();
  QDialog::done(QDialog::Rejected);
}

void CLogViewerDlg::done(int result) {
  if (m_core->IsReading()) {
    m_core->Stop();
    QThread::msleep(kCloseWaitMs);
    if (m_core->ReaderInFileCall()) {
      // Held by the file system (a share that hangs), the reader would keep the viewer, and the console behind
      // it, for good: the viewer goes and the reader ends whenever its call returns.
      m_core->Abandon();
    } else if (m_core->IsReading()) {
      ShowStringBox(this, ids::IDS_LOG_BUSY);
      return;
    }
  }
  QDialog::done(result);
}

bool CLogViewerDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (event->type() == QEvent::KeyPress) m_core->GoToPage(m_goTo->text());
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void CLogViewerDlg::OnColumnClick(int column) {
  if (column < 0 || column >= m_list->columnCount()) return;
  if (m_core->Filter().RunningNumber() > kSortAskAbove &&
      ShowStringBox(this, ids::IDS_LOG_SORT_MANY, BoxButtons::YesNo) != QMessageBox::Yes)
    return;
  if (column == m_sortColumn) {
    m_ascending = !m_ascending;
  } else {
    m_sortColumn = column;
    m_ascending = true;
  }
  m_list->sortItems(column, m_ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void CLogViewerDlg::RunCommand(int commandId) { OnCommand(commandId); }

const QTableWidgetItem* CLogViewerDlg::SelectedItem(int column) const {
  const QModelIndexList rows = m_list->selectionModel()->selectedRows();
  if (rows.isEmpty()) return nullptr;
  int first = rows.front().row();
  for (const QModelIndex& index : rows) first = std::min(first, index.row());
  return m_list->item(first, column);
}

std::optional<int32_t> CLogViewerDlg::SelectedKey() const {
  const QTableWidgetItem* item = SelectedItem(0);
  if (!item) return std::nullopt;
  return item->data(Qt::UserRole).toInt();
}

QString CLogViewerDlg::SelectedText(int column) const {
  const QTableWidgetItem* item = SelectedItem(column);
  return item ? item->text() : QString();
}

std::optional<QString> CLogViewerDlg::SelectedItemPath(size_t folderField, size_t fileField, bool folderOnly,
                                                       std::vector<QString>* row) {
  const std::optional<int32_t> key = SelectedKey();
  if (!key) return std::nullopt;
  std::vector<QString> fields;
  m_core->Filter().FindRow(*key, [&fields](int32_t, const LogRow& found) {
    for (size_t i = 0; i < found.Size(); ++i) fields.push_back(Text(found.Field(i)));
  });
  std::optional<QString> path;
  if (folderField < fields.size() && fileField < fields.size())
    path = BackupItemPath(QString::fromStdString(m_core->Filter().GetLogPath().string()), fields[folderField],
                          fields[fileField], folderOnly);
  if (!path) {
    ShowStringBox(this, ids::IDS_LOG_NO_FILE);
    return std::nullopt;
  }
  if (row) *row = std::move(fields);
  return path;
}

void CLogViewerDlg::OpenSelectedFolder(size_t folderField, size_t fileField) {
  if (const std::optional<QString> folder = SelectedItemPath(folderField, fileField, true))
    OpenWithDesktop(this, *folder);
}

QString CLogViewerDlg::ItemViewerIn(const QString& programFolder) {
  return programFolder + QStringLiteral("/Parcelview.exe");
}

void CLogViewerDlg::OpenPage(const QString& text, bool needSlash) {
  if (const std::optional<QString> address = WebPageAddress(text, needSlash)) OpenWithDesktop(this, *address);
}
