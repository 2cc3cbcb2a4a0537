#include "logs/transfer/LogTransfer.h"

#include <QPointer>
#include <QWidget>

std::shared_ptr<CLogTransfer> CLogTransfer::Start(QWidget* parent, const CConsoleSettings& settings,
                                                  const std::vector<TransferRequest>& requests,
                                                  ITransferRunner::EndHandler onEnd) {
  std::shared_ptr<CLogTransfer> transfer(new CLogTransfer);
  for (const TransferRequest& request : requests) {
    // The window hears of the end before any box about it opens.
    auto ended = [transfer, onEnd, parent = QPointer<QWidget>(parent)](const TransferEnd& end) {
      transfer->RunEnded(end.Succeeded());
      if (onEnd)
        onEnd(end);
      else
        ShowTransferEndBox(parent, end);
    };
    ++transfer->m_running;
    if (!StartLogTransfer(parent, settings, request, std::move(ended))) {
      --transfer->m_running;
      transfer->m_starting = false;
      return nullptr;
    }
  }
  transfer->m_starting = false;
  return transfer;
}

void CLogTransfer::RunEnded(bool succeeded) {
  if (!succeeded) m_failed = true;
  if (--m_running > 0 || m_starting) return;
  emit ended(!m_failed);
}
