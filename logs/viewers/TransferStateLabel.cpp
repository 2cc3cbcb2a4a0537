#include "logs/viewers/TransferStateLabel.h"

#include "console/controls/ControlId.h"
#include "console/controls/Str.h"
#include "logs/transfer/LogTransfer.h"
#include "res/ids/LogViewerIds.h"

CTransferStateLabel::CTransferStateLabel(QWidget* parent, const CLogTransfer* transfer)
    : QLabel(parent), m_transfer(transfer) {
  SetControlId(this, ids::IDC_LOG_TRANSFER_STATE);
  if (!m_transfer) return;
  Show();
  connect(m_transfer, &CLogTransfer::runEnded, this, &CTransferStateLabel::Show);
}

void CTransferStateLabel::ReaderEnded() {
  m_readerEnded = true;
  if (m_transfer) Show();
}

void CTransferStateLabel::Show() {
  const bool ended = !m_transfer->IsRunning();
  setText(Str(!ended                     ? ids::IDS_LOG_TRANSFER_RUNNING
              : !m_transfer->Succeeded() ? ids::IDS_LOG_TRANSFER_FAILED
              : m_readerEnded            ? ids::IDS_LOG_TRANSFER_DONE
                                         : ids::IDS_LOG_TRANSFER_RUNNING));
}
