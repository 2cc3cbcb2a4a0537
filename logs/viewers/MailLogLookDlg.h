// The viewer of a mail query (template 326, "邮件日志"): the backed-up mails of the ".file" day files, a row of
// 21 fields each. Menu 329 opens the mail with the backed-up item viewer or opens its folder; a double click
// opens the mail.
#pragma once

#include "logs/viewers/LogViewerDlg.h"

class CMailLogLookDlg : public CLogViewerDlg {
  Q_OBJECT

 public:
  // programFolder is the console's, where the backed-up item viewer lies; the reader follows transfer (when not
  // null) until it has ended.
  CMailLogLookDlg(QWidget* parent, const QString& programFolder, LogCondition condition,
                  std::shared_ptr<const CLogTransfer> transfer);

  // 33307: the backed-up item viewer with the mail's path alone. Box 353 when the row is no longer held or its
  // path leaves the query folder.
  void OnOpenMail();
  // 33308: the mail's folder.
  void OnOpenMailFolder();

 protected:
  void OnCommand(int commandId) override;

 private:
  const QString m_itemViewer;
};
