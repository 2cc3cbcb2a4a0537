#include "console/live/LogChildFrame.h"

#include "res/StringTable.h"

CLogChildFrame::CLogChildFrame(uint32_t captionId, QWidget* view, QWidget* parent) : CMdiChildFrame(parent) {
  setWidget(view);
  setWindowTitle(QString::fromStdU16String(LoadStr(captionId)));
}

CLogChildFrame::~CLogChildFrame() = default;
