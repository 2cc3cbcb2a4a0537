#include "logs/viewers/MailLogLookDlg.h"

#include "console/shell/ExternalProgram.h"
#include "logs/records/LogViewerKind.h"
#include "res/ids/LogViewerIds.h"

namespace {

CLogViewerDlg::Spec MakeSpec() {
  using namespace ids;
  return {IDD_MAIL_LOG,
          IDS_MAIL_VIEWER_CAPTION,
          &kMailViewer,
          {{IDS_LOG_COL_SERIAL, 50, true},
           {IDS_LOG_COL_IP, 80},
           {IDS_LOG_COL_HOST, 80},
           {IDS_LOG_COL_MAC, 20},
           {IDS_LOG_COL_ACCOUNT, 80},
           {IDS_LOG_COL_DST_IP, 1},
           {IDS_LOG_COL_SERVICE, 70},
           {IDS_LOG_COL_FILE_NAME, 1},
           {IDS_LOG_COL_FILE_SIZE, 1, true},
           {IDS_LOG_COL_SUBJECT, 150},
           {IDS_LOG_COL_MAIL_FROM, 80},
           {IDS_LOG_COL_MAIL_TO, 120},
           {IDS_LOG_COL_CC, 100},
           {IDS_LOG_COL_BCC, 50},
           {IDS_LOG_COL_ACTION, 50},
           {IDS_LOG_COL_PROTOCOL, 1},
           {IDS_LOG_COL_TIME, 100},
           {IDS_LOG_COL_SRC_PORT, 60, true},
           {IDS_LOG_COL_DST_PORT, 60, true},
           {IDS_LOG_COL_REMARK, 100}},
          {{ID_OPEN_MAIL, IDS_LOG_OPEN_MAIL}, {ID_OPEN_MAIL_FOLDER, IDS_LOG_OPEN_MAIL_FOLDER}},
          ID_OPEN_MAIL};
}

}  // namespace

CMailLogLookDlg::CMailLogLookDlg(QWidget* parent, const ConsoleContext& context, LogCondition condition)
    : CLogViewerDlg(parent, context, MakeSpec(), std::move(condition)) {}

void CMailLogLookDlg::OnOpenMail() {
  if (const std::optional<QString> path = SelectedItemPath(mail_row::kPath, mail_row::kFileName))
    StartExternalProgram(this, ItemViewer(), {*path});
}

void CMailLogLookDlg::OnOpenMailFolder() { OpenSelectedFolder(mail_row::kPath); }

void CMailLogLookDlg::OnCommand(int commandId) {
  if (commandId == ids::ID_OPEN_MAIL) OnOpenMail();
  if (commandId == ids::ID_OPEN_MAIL_FOLDER) OnOpenMailFolder();
}
