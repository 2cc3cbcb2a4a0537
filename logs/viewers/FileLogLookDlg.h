// The viewer of a file transfer, HTTP file or full-page query (template 322, "文件/网页日志查看"): the
// backed-up files, pages and posts of the ".file" day files, a row of 19 fields each. Menu 323 opens the page,
// the backed-up item or its folder; a double click opens the page.
#pragma once

#include "logs/viewers/LogViewerDlg.h"

class CFileLogLookDlg : public CLogViewerDlg {
  Q_OBJECT

 public:
  // programFolder is the console's, where the backed-up item viewer lies; the reader follows transfer (when not
  // null) until it has ended.
  CFileLogLookDlg(QWidget* parent, const QString& programFolder, LogCondition condition,
                  std::shared_ptr<const CLogTransfer> transfer);

  // 32982: the title column, when it holds a ".".
  void OnOpenPage();
  // 57601: web mail, posts and pages with the backed-up item viewer and its options, other files with the
  // desktop's opener. Box 353 when the row is no longer held or its path leaves the query folder.
  void OnOpenBackupFile();
  // 33295: the folder of the backed-up item.
  void OnOpenFolder();

 protected:
  void OnCommand(int commandId) override;

 private:
  const QString m_itemViewer;
};
