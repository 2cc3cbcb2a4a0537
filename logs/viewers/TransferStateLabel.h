// The line of a log window that says how the transfer filling its folder stands: "日志正在传输,列表还不完整..."
// while it runs, then "日志传输完成" or "日志传输没有完成,列表不完整"; empty without one. A transfer that succeeded
// is told as done only once the window's reader has ended, since until then the list may still show a day as an
// older copy gave it.
#pragma once

#include <QLabel>

class CLogTransfer;

class CTransferStateLabel : public QLabel {
  Q_OBJECT

 public:
  // transfer may be null; the label follows it while both live.
  CTransferStateLabel(QWidget* parent, const CLogTransfer* transfer);

  // The window's reader has read the folder for the last time.
  void ReaderEnded();

 private:
  void Show();

  const CLogTransfer* const m_transfer;
  bool m_readerEnded = false;
};
