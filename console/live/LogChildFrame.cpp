#include "console/live/LogChildFrame.h"

#include "console/controls/Str.h"

CLogChildFrame::CLogChildFrame(uint32_t captionId, QWidget* view, QWidget* parent) : CMdiChildFrame(parent) {
  setWidget(view);
  setWindowTitle(Str(captionId));
}

CLogChildFrame::~CLogChildFrame() = default;
