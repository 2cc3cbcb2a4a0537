#include "logs/transfer/LogTransfer.h"

std::shared_ptr<CLogTransfer> CLogTransfer::Create() { return std::shared_ptr<CLogTransfer>(new CLogTransfer); }

bool CLogTransfer::Start(QWidget* parent, const CConsoleSettings& settings,
                         const std::vector<TransferRequest>& requests) {
  const std::shared_ptr<CLogTransfer> self = shared_from_this();
  for (const TransferRequest& request : requests) {
    QStringList arguments;
    for (const std::u16string& argument : TransferArguments(request)) arguments << QString::fromStdU16String(argument);
    ++m_running;
    if (!TransferRunner().Start(parent, TransferProgram(settings), arguments,
                                [self](const TransferEnd& end) { self->RunEnded(end); })) {
      --m_running;
      m_starting = false;
      return false;
    }
  }
  m_starting = false;
  return true;
}

void CLogTransfer::RunEnded(const TransferEnd& end) {
  if (!end.Succeeded()) m_failed = true;
  --m_running;
  emit runEnded(end);
}
