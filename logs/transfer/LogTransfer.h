// The log transfer that a query or the log export starts into a folder: the one way by which each run of the
// program tells its end. The runner reports to it alone; the dialog that started it, and the window that shows
// its folder, follow its signal, also after the dialog has gone. It may be several runs of the program into the
// one folder (the HTTP file query starts two): it runs until the last of them has ended, and has succeeded only
// when every one ended with code 0.
#pragma once

#include <QObject>

#include <memory>
#include <vector>

#include "logs/transfer/TransferRunner.h"

class CConsoleSettings;
class QWidget;

class CLogTransfer : public QObject, public std::enable_shared_from_this<CLogTransfer> {
  Q_OBJECT

 public:
  // A transfer not yet started: connect to runEnded first, then Start.
  static std::shared_ptr<CLogTransfer> Create();

  // Starts the settings' program for each request in turn, with the request's command line. False when one did
  // not start (its box has been shown over parent): none after it is started, and those before it run on. The
  // transfer keeps itself until its last run has ended.
  bool Start(QWidget* parent, const CConsoleSettings& settings, const std::vector<TransferRequest>& requests);

  bool IsRunning() const { return m_starting || m_running > 0; }
  // Once it has ended: every run ended with code 0.
  bool Succeeded() const { return !IsRunning() && !m_failed; }

 signals:
  // A run has ended; the transfer's state already counts it (IsRunning is false after the last one).
  void runEnded(const TransferEnd& end);

 private:
  CLogTransfer() = default;
  void RunEnded(const TransferEnd& end);

  bool m_starting = true;
  int m_running = 0;
  bool m_failed = false;
};
