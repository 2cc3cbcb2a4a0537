#include "logs/viewers/TransferStateLabel.h"

#include "console/controls/ControlId.h"
#include "console/controls/Str.h"
#include "logs/transfer/LogTransfer.h"
#include "res/ids/LogViewerIds.h"

CTransferStateLabel::CTransferStateLabel(QWidget* parent, const CLogTransfer* transfer) : QLabel(parent) {
  SetControlId(this, ids::IDC_LOG_TRANSFER_STATE);
  if (!transfer) return;
  Show(transfer->IsRunning(), transfer->Succeeded());
  connect(transfer, &CLogTransfer::runEnded, this,
          [this, transfer] { Show(transfer->IsRunning(), transfer->Succeeded()); });
}

void CTransferStateLabel::Show(bool running, bool succeeded) {
  setText(Str(running     ? ids::IDS_LOG_TRANSFER_RUNNING
              : succeeded ? ids::IDS_LOG_TRANSFER_DONE
                          : ids::IDS_LOG_TRANSFER_FAILED));
}
