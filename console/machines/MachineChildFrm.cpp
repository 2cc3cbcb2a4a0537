#include "console/machines/MachineChildFrm.h"

#include "res/StringTable.h"
#include "res/ids/MainFrameIds.h"

CMachineChildFrm::CMachineChildFrm(QWidget* view, QWidget* parent) : CMdiChildFrame(parent) {
  setWidget(view);
  setWindowTitle(QString::fromStdU16String(LoadStr(ids::IDS_MACHINE_FRAME_CAPTION)));
}

CMachineChildFrm::~CMachineChildFrm() = default;
