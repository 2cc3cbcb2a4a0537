#include "logs/Register.h"

#include "console/shell/MainFrame.h"
#include "logs/export/ExportLogDlg.h"
#include "logs/query/LogQueryDlgs.h"
#include "res/ids/MainFrameIds.h"

namespace {

using Args = CMainFrame::DialogArgs;
using Result = CMainFrame::DialogResult;

// A query dialog of the 日志管理 menu, with the presets of the tree's commands.
template <typename Dialog>
void RegisterQuery(CMainFrame& frame, int commandId) {
  frame.SetDialogOpener(commandId, [](const ConsoleContext& context, const Args& args) {
    Dialog dialog(context, args.group, args.address);
    dialog.exec();
    return Result{};
  });
}

}  // namespace

void RegisterLogDialogs(CMainFrame& frame) {
  RegisterQuery<CLogQueryDlg>(frame, ids::ID_LOG_QUERY);
  RegisterQuery<CWarnLogQueryDlg>(frame, ids::ID_WARN_QUERY);
  RegisterQuery<CQueryChatLogDlg>(frame, ids::ID_CHAT_QUERY);
  RegisterQuery<CMailLogQueryDlg>(frame, ids::ID_MAIL_QUERY);
  RegisterQuery<CQueryHttpFileDlg>(frame, ids::ID_HTTP_FILE_QUERY);
  RegisterQuery<CQueryFtpFileDlg>(frame, ids::ID_FTP_FILE_QUERY);
  RegisterQuery<CWebPageQueryDlg>(frame, ids::ID_WEB_PAGE_QUERY);
  RegisterQuery<CFluxQueryDlg>(frame, ids::ID_FLUX_QUERY);
  frame.SetDialogOpener(ids::ID_EXPORT_LOG, [](const ConsoleContext& context, const Args&) {
    CExportLogDlg dialog(context);
    dialog.exec();
    return Result{};
  });
}
