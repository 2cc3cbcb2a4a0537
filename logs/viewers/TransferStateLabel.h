// The line of a log window that says how the transfer filling its folder stands: "日志正在传输,列表还不完整..."
// while it runs, then "日志传输完成" or "日志传输没有完成,列表不完整"; empty without one.
#pragma once

#include <QLabel>

class CLogTransfer;

class CTransferStateLabel : public QLabel {
  Q_OBJECT

 public:
  // transfer may be null; the label follows it while both live.
  CTransferStateLabel(QWidget* parent, const CLogTransfer* transfer);

 private:
  void Show(bool running, bool succeeded);
};
