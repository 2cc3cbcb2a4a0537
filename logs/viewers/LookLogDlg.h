// The viewer of a log query or a chat log query (template 164, "日志查看"): the general records of the ".data"
// day files, a row of 19 fields each. Menu 165 and a double click open the page of a web record.
#pragma once

#include "logs/viewers/LogViewerDlg.h"

class CLookLogDlg : public CLogViewerDlg {
  Q_OBJECT

 public:
  // hideTitle makes the title column 1 pixel wide (the chat query); the reader follows transfer (when not null)
  // until it has ended.
  CLookLogDlg(QWidget* parent, bool hideTitle, LogCondition condition, std::shared_ptr<const CLogTransfer> transfer);

  // 32982: the host column followed by the address column, when it holds a "." and a "/".
  void OnOpenPage();

 protected:
  void OnCommand(int commandId) override;
};
