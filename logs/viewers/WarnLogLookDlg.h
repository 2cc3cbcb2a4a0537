// The viewer of an alarm query (template 331, "报警日志查看"): the alarms of the ".warn" day files, a row of
// 7 fields each with the full alarm name. It has no menu.
#pragma once

#include "logs/viewers/LogViewerDlg.h"

class CWarnLogLookDlg : public CLogViewerDlg {
  Q_OBJECT

 public:
  // The reader follows transfer (when not null) until it has ended.
  CWarnLogLookDlg(QWidget* parent, LogCondition condition, std::shared_ptr<const CLogTransfer> transfer);

 protected:
  void OnCommand(int) override {}
};
