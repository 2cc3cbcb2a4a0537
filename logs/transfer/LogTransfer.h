// The log transfer that a query started into its folder, handed to the window that shows that folder: one object
// that both hold, completed by the runner's end handlers, also after the query and the window have gone. It may
// be several runs of the program into the one folder (the HTTP file query starts two): it runs until the last of
// them has ended, and has succeeded only when every one ended with code 0.
#pragma once

#include <QObject>

#include <memory>
#include <vector>

#include "logs/transfer/TransferRunner.h"

class CConsoleSettings;
class QWidget;

class CLogTransfer : public QObject {
  Q_OBJECT

 public:
  // Starts the program for each request in turn, as StartLogTransfer does, with onEnd told each run's end. Null
  // when one did not start (its box has been shown): none after it is started, and those before it run on.
  static std::shared_ptr<CLogTransfer> Start(QWidget* parent, const CConsoleSettings& settings,
                                             const std::vector<TransferRequest>& requests,
                                             ITransferRunner::EndHandler onEnd = {});

  bool IsRunning() const { return m_starting || m_running > 0; }
  // Once it has ended: every run ended with code 0.
  bool Succeeded() const { return !IsRunning() && !m_failed; }

 signals:
  // The last run has ended.
  void ended(bool succeeded);

 private:
  CLogTransfer() = default;
  void RunEnded(bool succeeded);

  bool m_starting = true;
  int m_running = 0;
  bool m_failed = false;
};
