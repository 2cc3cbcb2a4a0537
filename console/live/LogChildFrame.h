// The frame of a real-time window, with its caption from the string table. Like every child frame it only
// hides when closed, so a window once created lives until the program ends.
#pragma once

#include <cstdint>

#include "console/controls/MdiChildFrame.h"

class CLogChildFrame : public CMdiChildFrame {
  Q_OBJECT

 public:
  // The frame shows view and takes ownership of it.
  CLogChildFrame(uint32_t captionId, QWidget* view, QWidget* parent = nullptr);
  ~CLogChildFrame() override;
};
