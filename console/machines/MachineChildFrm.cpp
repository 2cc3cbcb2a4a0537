#include "console/machines/MachineChildFrm.h"

#include "console/controls/ConsoleIcons.h"
#include "console/controls/Str.h"
#include "res/ids/MainFrameIds.h"

CMachineChildFrm::CMachineChildFrm(QWidget* view, QWidget* parent) : CMdiChildFrame(parent) {
  setWidget(view);
  setWindowTitle(Str(ids::IDS_MACHINE_FRAME_CAPTION));
  setWindowIcon(ConsoleIcon(138));  // the machine tree's root image
}

CMachineChildFrm::~CMachineChildFrm() = default;
