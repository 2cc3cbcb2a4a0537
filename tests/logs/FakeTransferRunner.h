// A runner of the log transfer program for the tests: it records each start (the program and its arguments)
// and keeps its end handler, so that a test ends the transfer when and how it likes. It puts itself in place of
// the process runner while it lives.
#pragma once

#include <QStringList>

#include <memory>
#include <string>
#include <vector>

#include "logs/transfer/LogTransfer.h"

class FakeTransferRunner : public ITransferRunner {
 public:
  struct Launch {
    QString program;
    QStringList arguments;
    EndHandler onEnd;
  };

  FakeTransferRunner() { SetTransferRunner(this); }
  ~FakeTransferRunner() override { SetTransferRunner(nullptr); }
  FakeTransferRunner(const FakeTransferRunner&) = delete;
  FakeTransferRunner& operator=(const FakeTransferRunner&) = delete;

  bool Start(QWidget*, const QString& program, const QStringList& arguments, EndHandler onEnd) override {
    m_starts.push_back({program, arguments, std::move(onEnd)});
    return m_startsWell;
  }
  // Every later start is recorded as a program that did not start (its box is the real runner's).
  void FailStarts() { m_startsWell = false; }

  const std::vector<Launch>& Starts() const { return m_starts; }
  // A transfer of one run into folder, started on this runner; null when the start fails.
  std::shared_ptr<CLogTransfer> StartTransfer(const CConsoleSettings& settings, std::u16string folder) {
    TransferRequest request;
    request.folder = std::move(folder);
    std::shared_ptr<CLogTransfer> transfer = CLogTransfer::Create();
    if (!transfer->Start(nullptr, settings, {request})) return nullptr;
    return transfer;
  }
  // Ends start index with code (crashed when crashed is set).
  void End(size_t index, int code, bool crashed = false, const QString& message = {}) {
    TransferEnd end;
    end.exitCode = code;
    end.crashed = crashed;
    end.message = message;
    m_starts.at(index).onEnd(end);
  }

 private:
  std::vector<Launch> m_starts;
  bool m_startsWell = true;
};
