#include "logs/viewers/FluxLogDlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "console/controls/ColumnTreeCtrl.h"
#include "console/controls/ControlId.h"
#include "console/controls/DlgKit.h"
#include "logs/export/PageExportCommands.h"
#include "logs/models/FluxModel.h"
#include "logs/transfer/LogTransfer.h"
#include "logs/viewers/TransferStateLabel.h"
#include "res/ids/LogExportIds.h"
#include "res/ids/LogViewerIds.h"

namespace {

constexpr int kTopArea = 50;  // above the list
constexpr int kMargin = 5;    // at the list's left, right and bottom
constexpr int kWidths[CFluxModel::kColumns] = {80, 120, 120, 120, 120, 120, 120, 200};
constexpr std::u16string_view kTextFormats[CFluxModel::kColumns] = {u"序号:%s  ",     u"内部IP:%s  ", u"机器名:%s  ",
                                                                    u"MAC地址:%s  ",  u"流量:%s  ",   u"点击次数:%s  ",
                                                                    u"在线时间:%s  ", u"日期:%s\r\n"};

}  // namespace

CFluxLogDlg::CFluxLogDlg(QWidget* parent, LogCondition condition, std::shared_ptr<const CLogTransfer> transfer)
    : QDialog(parent), m_condition(std::move(condition)), m_transfer(std::move(transfer)) {
  SetControlId(this, ids::IDD_FLUX_LOG);
  setWindowTitle(Str(ids::IDS_FLUX_CAPTION));
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);

  auto* head = new QWidget(this);
  head->setFixedHeight(kTopArea);
  auto* buttons = new QHBoxLayout(head);
  buttons->setContentsMargins(0, 0, 0, 0);
  auto button = [this, head, buttons](int id, uint32_t text, void (CFluxLogDlg::*handler)()) {
    auto* made = MakeControl<QPushButton>(head, id, text);
    made->setAutoDefault(false);
    buttons->addWidget(made);
    connect(made, &QPushButton::clicked, this, handler);
  };
  button(ids::IDC_LOG_EXIT, ids::IDS_LOG_EXIT, &CFluxLogDlg::accept);
  button(ids::IDC_LOG_PREVIEW, ids::IDS_LOG_PREVIEW, &CFluxLogDlg::OnPreview);
  button(ids::IDC_LOG_PRINT, ids::IDS_LOG_PRINT, &CFluxLogDlg::OnPreview);
  button(ids::IDC_LOG_SAVE_TEXT, ids::IDS_LOG_SAVE_TEXT, &CFluxLogDlg::OnSaveText);
  button(ids::IDC_LOG_SAVE_EXCEL, ids::IDS_LOG_SAVE_EXCEL, &CFluxLogDlg::OnSaveExcel);
  auto* transferState = new CTransferStateLabel(head, m_transfer.get());
  buttons->addWidget(transferState);
  buttons->addStretch();

  m_model = std::make_unique<CFluxModel>();
  m_list = new QTableView(this);
  SetControlId(m_list, ids::IDC_LOG_LIST);
  m_list->setModel(m_model.get());
  m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_list->setShowGrid(true);
  m_list->setWordWrap(false);
  m_list->verticalHeader()->hide();
  // Rows of one height, which the view need not measure one by one.
  m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 6);
  m_list->horizontalHeader()->setSectionsClickable(true);
  for (int column = 0; column < CFluxModel::kColumns; ++column)
    m_list->setColumnWidth(column, CColumnTreeCtrl::ScaledWidth(kWidths[column], font()));
  connect(m_list->horizontalHeader(), &QHeaderView::sectionClicked, this, &CFluxLogDlg::OnColumnClick);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kMargin, 0, kMargin, kMargin);
  layout->setSpacing(0);
  layout->addWidget(head);
  layout->addWidget(m_list, 1);
  OpenMaximized(this);
  // While the transfer fills the folder, the reader reads each day as it arrives, until the transfer has ended.
  if (m_transfer && m_transfer->IsRunning()) {
    m_model->FollowTransfer();
    connect(m_transfer.get(), &CLogTransfer::runEnded, this, [this] {
      if (!m_transfer->IsRunning()) m_model->TransferEnded();
    });
  }
  connect(m_model.get(), &CFluxModel::readerEnded, transferState, &CTransferStateLabel::ReaderEnded);
  connect(m_model.get(), &CFluxModel::readerEnded, this, [this] {
    if (m_closeWhenRead) QDialog::done(*m_closeWhenRead);
  });
  m_model->Start(m_condition);
}

CFluxLogDlg::~CFluxLogDlg() {
  // A reader still held in the file system ends on its own; its model goes with it, not with this window.
  CReaderOwner::LeaveWindow(m_model);
}

void CFluxLogDlg::CancelNow() {
  m_model->EndNow();
  QDialog::done(QDialog::Rejected);
}

void CFluxLogDlg::OnColumnClick(int column) {
  if (m_model->IsReading() || column < 0 || column >= CFluxModel::kColumns) return;
  if (column == m_sortColumn) {
    m_ascending = !m_ascending;
  } else {
    m_sortColumn = column;
    m_ascending = true;
  }
  m_model->sort(column, m_ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void CFluxLogDlg::OnSaveText() {
  if (m_model->IsReading()) return;
  const QString folder = QString::fromStdString(m_condition.folder.string());
  TextExportOptions text;
  text.formats.assign(std::begin(kTextFormats), std::end(kTextFormats));
  text.filter = ids::IDS_FLUX_TEXT_FILTER;
  text.proposed = folder + u'/' + ExportTimeText() + QStringLiteral("fluxlog.txt");
  text.done = ids::IDS_FLUX_TEXT_SAVED;
  SavePageAsText(this, *m_list, text);
}

void CFluxLogDlg::OnSaveExcel() {
  if (!m_model->IsReading()) SavePageAsWorkbook(this, *m_list, QString::fromStdString(m_condition.folder.string()));
}

void CFluxLogDlg::OnPreview() {
  if (!m_model->IsReading()) PreviewPage(this, *m_list);
}

void CFluxLogDlg::done(int result) {
  // The close box, Esc and button 1 wait for the reader. One that follows a running transfer would keep the
  // window until the transfer ends, which may be never: the close ends the following instead, and the window
  // closes as soon as the reader has read what is there.
  if (!m_model->IsReading()) {
    QDialog::done(result);
  } else if (m_model->IsFollowing()) {
    m_closeWhenRead = result;
    m_model->TransferEnded();
  }
}
