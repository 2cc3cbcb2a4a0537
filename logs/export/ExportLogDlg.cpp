#include "logs/export/ExportLogDlg.h"

#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/PurViewManager.h"
#include "common/SettingsMgr.h"
#include "common/TextHelpers.h"
#include "console/controls/DlgKit.h"
#include "console/controls/InterfaceFileDialog.h"
#include "console/controls/MessageBox.h"
#include "console/controls/SectionPicker.h"
#include "console/session/ConsoleContext.h"
#include "console/session/ConsoleSettings.h"
#include "logs/export/core/LogExportTarget.h"
#include "logs/export/core/LogFolderCopy.h"
#include "logs/transfer/LogTransfer.h"
#include "res/StringTable.h"
#include "res/ids/LogExportIds.h"
#include "res/ids/SharedIds.h"

namespace {

const QDate kFirstDay(2005, 1, 1);
constexpr qsizetype kNamedMisses = 20;  // files named in the box of an incomplete copy

QString WithPath(uint32_t id, const QString& path) {
  return QString::fromStdU16String(FormatText(LoadStr(id), {path.toStdU16String()}));
}

std::string DayOf(const QDateTimeEdit& picker) {
  return picker.date().toString(QStringLiteral("yyyyMMdd")).toStdString();
}

QDateTimeEdit* DatePicker(QWidget* parent, int id, const QDateTime& value) {
  auto* picker = new QDateTimeEdit(value, parent);
  SetControlId(picker, id);
  picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  picker->setCalendarPopup(true);
  EditSectionOnClick(picker);
  return picker;
}

// The box of a transfer that did not fetch every file: its code, or that it crashed, and what it said.
QString TransferFailure(const TransferEnd& end, const QString& target) {
  QString text = end.crashed ? WithPath(ids::IDS_EXPORT_LOG_TRANSFER_CRASHED, target)
                             : QString::fromStdU16String(FormatText(
                                   LoadStr(ids::IDS_EXPORT_LOG_TRANSFER_FAILED),
                                   {QString::number(end.exitCode).toStdU16String(), target.toStdU16String()}));
  if (!end.message.isEmpty()) text += QStringLiteral("\r\n") + end.message;
  return text;
}

}  // namespace

CExportLogDlg::CExportLogDlg(const ConsoleContext& context)
    : QDialog(context.m_parent), m_context(context), m_onServer(context.m_consoleOnServer) {
  SetControlId(this, ids::IDD_EXPORT_LOG);
  setWindowTitle(Str(ids::IDS_EXPORT_LOG_CAPTION));

  const QDateTime now = QDateTime::currentDateTime();
  auto* range = MakeControl<QGroupBox>(this, 0, ids::IDS_EXPORT_LOG_RANGE);
  m_from = DatePicker(range, ids::IDC_EXPORT_LOG_FROM, QDateTime(kFirstDay, now.time()));
  m_to = DatePicker(range, ids::IDC_EXPORT_LOG_TO, now);
  auto* rangeRow = new QHBoxLayout(range);
  rangeRow->addWidget(MakeControl<QLabel>(range, 0, ids::IDS_EXPORT_LOG_FROM));
  rangeRow->addWidget(m_from);
  rangeRow->addWidget(MakeControl<QLabel>(range, 0, ids::IDS_EXPORT_LOG_TO));
  rangeRow->addWidget(m_to);
  rangeRow->addStretch();

  auto* where = MakeControl<QGroupBox>(this, 0, ids::IDS_EXPORT_LOG_FOLDER_GROUP);
  m_folder = new QLineEdit(QString::fromStdU16String(context.m_settings.LogPath), where);
  SetControlId(m_folder, ids::IDC_EXPORT_LOG_FOLDER);
  m_browse = MakeControl<QPushButton>(where, ids::IDC_EXPORT_LOG_BROWSE, ids::IDS_EXPORT_LOG_BROWSE);
  auto* whereRow = new QHBoxLayout(where);
  whereRow->addWidget(m_folder, 1);
  whereRow->addWidget(m_browse);

  m_progress = new QProgressBar(this);
  SetControlId(m_progress, ids::IDC_EXPORT_LOG_PROGRESS);
  m_progress->setRange(0, 100);
  m_progress->setValue(0);

  m_start = MakeControl<QPushButton>(this, ids::IDC_EXPORT_LOG_START, ids::IDS_EXPORT_LOG_START);
  m_start->setDefault(true);
  auto* cancel = MakeControl<QPushButton>(this, 2, ids::IDS_EXPORT_LOG_CANCEL);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_start);
  buttons->addWidget(cancel);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(range);
  layout->addWidget(where);
  layout->addWidget(m_progress);
  layout->addLayout(buttons);

  connect(m_browse, &QPushButton::clicked, this, &CExportLogDlg::OnBrowse);
  connect(m_start, &QPushButton::clicked, this, &CExportLogDlg::OnExport);
  connect(cancel, &QPushButton::clicked, this, &CExportLogDlg::reject);
}

CExportLogDlg::~CExportLogDlg() { LetCopyGo(); }

void CExportLogDlg::OnBrowse() {
  const QString folder = AskFolderPath(this, Str(ids::IDS_EXPORT_LOG_BROWSE_TITLE), m_folder->text());
  if (!folder.isEmpty()) m_folder->setText(folder);
}

void CExportLogDlg::OnExport() {
  if (m_exporting) return;
  const CPurViewManager& rights = m_context.m_rights;
  if (rights.m_bReadLog != 1 || rights.GetOPGid() != -1) {
    ShowStringBox(this, ids::IDS_LOG_NO_RIGHT);
    return;
  }
  const QString target = m_folder->text();
  if (m_onServer) {
    const QString server = QString::fromStdU16String(m_context.m_admin.settings.m_General.LogPath);
    switch (ClassifyLocalTarget(server.toStdString(), target.toStdString())) {
      case LocalExportTarget::kServerFolder:
        Succeeded();  // the logs are there already
        return;
      case LocalExportTarget::kInsideServerFolder:
        ShowMessageBox(this, WithPath(ids::IDS_EXPORT_LOG_NESTED, target));
        return;
      case LocalExportTarget::kElsewhere:
        CopyServerFolder(server, target);
        return;
    }
  }
  const QString folder =
      QString::fromStdU16String(RemoteExportFolder(target.toStdU16String(), m_context.m_settings.strServer));
  m_folder->setText(folder);
  const TransferRequest request = SessionTransferRequest(m_context.m_settings, DayOf(*m_from), DayOf(*m_to),
                                                         folder.toStdU16String(), transfer_subtype::kAll);
  SetExporting(true);
  const std::shared_ptr<CLogTransfer> transfer = CLogTransfer::Create();
  // The end is told also after the dialog has gone.
  connect(transfer.get(), &CLogTransfer::runEnded, transfer.get(),
          [dialog = QPointer(this), folder](const TransferEnd& end) {
            if (dialog) {
              dialog->OnTransferEnded(end, folder);
            } else if (end.Succeeded()) {
              ShowStringBox(nullptr, ids::IDS_EXPORT_LOG_DONE);
            } else {
              ShowMessageBox(nullptr, TransferFailure(end, folder));
            }
          });
  if (!transfer->Start(this, m_context.m_settings, {request})) SetExporting(false);
}

void CExportLogDlg::CopyServerFolder(const QString& serverFolder, const QString& target) {
  SetExporting(true);
  m_copy = std::make_unique<CLogFolderCopy>(serverFolder.toStdString(), target.toStdString());
  connect(m_copy.get(), &CLogFolderCopy::copied, this,
          [this, target](bool whole, const QStringList& missed) { OnCopied(whole, target, missed); });
  m_copy->Start();
}

void CExportLogDlg::OnCopied(bool whole, const QString& target, const QStringList& missed) {
  // Its thread has ended; the copy goes once its signal has returned.
  m_copy.release()->deleteLater();
  if (whole && missed.isEmpty()) {
    Succeeded();
    return;
  }
  SetExporting(false);
  // What was not copied, relative to the server's log folder; a long list ends after its first lines.
  QString text = WithPath(ids::IDS_EXPORT_LOG_COPY_FAILED, target);
  for (qsizetype i = 0; i < std::min(missed.size(), kNamedMisses); ++i) text += QStringLiteral("\r\n") + missed[i];
  if (missed.size() > kNamedMisses) text += QStringLiteral("\r\n...");
  ShowMessageBox(this, text);
}

void CExportLogDlg::OnTransferEnded(const TransferEnd& end, const QString& target) {
  if (end.Succeeded()) {
    Succeeded();
    return;
  }
  SetExporting(false);
  ShowMessageBox(this, TransferFailure(end, target));
}

void CExportLogDlg::SetExporting(bool exporting) {
  m_exporting = exporting;
  m_progress->setValue(exporting ? 50 : 0);
  m_start->setEnabled(!exporting);
  m_browse->setEnabled(!exporting);
  m_folder->setReadOnly(exporting);
  m_from->setEnabled(!exporting);
  m_to->setEnabled(!exporting);
}

void CExportLogDlg::Succeeded() {
  m_exporting = false;
  m_progress->setValue(100);
  ShowStringBox(this, ids::IDS_EXPORT_LOG_DONE);
  accept();
}

void CExportLogDlg::LetCopyGo() {
  if (!m_copy) return;
  // A running copy counts as held by the file system: it is let go, never waited for.
  m_copy->EndNow();
  CReaderOwner::LeaveWindow(m_copy);
  m_copy.reset();
}

void CExportLogDlg::CancelNow() {
  LetCopyGo();
  SetExporting(false);
  QDialog::done(Rejected);
}

void CExportLogDlg::done(int result) {
  if (m_copy) return;
  QDialog::done(result);
}
