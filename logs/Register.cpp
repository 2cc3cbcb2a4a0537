#include "logs/Register.h"

#include "console/shell/MainFrame.h"

void RegisterLogDialogs(CMainFrame& frame) {
  // The record viewers open from the query dialogs, whose commands join here as they are built; until then the
  // 日志管理 commands stay disabled.
  static_cast<void>(frame);
}
