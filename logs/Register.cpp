#include "logs/Register.h"

#include "console/shell/MainFrame.h"
#include "logs/export/ExportLogDlg.h"
#include "res/ids/MainFrameIds.h"

void RegisterLogDialogs(CMainFrame& frame) {
  // The record viewers open from the query dialogs, whose commands join here as they are built.
  frame.SetDialogOpener(ids::ID_EXPORT_LOG, [&frame](const ConsoleContext& context, const CMainFrame::DialogArgs&) {
    CExportLogDlg dialog(context.m_parent, context, frame.ConsoleOnServer());
    dialog.exec();
  });
}
