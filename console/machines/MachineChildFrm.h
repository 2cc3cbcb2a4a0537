// The frame of the machine control window: it holds the machine tree view, keeps the width that the main
// frame's layout gives it, and like every child frame only hides when closed.
#pragma once

#include "console/controls/MdiChildFrame.h"

class CMachineChildFrm : public CMdiChildFrame {
  Q_OBJECT

 public:
  static constexpr int kPreferredWidth = 300;

  // The frame shows view and takes ownership of it.
  explicit CMachineChildFrm(QWidget* view, QWidget* parent = nullptr);
  ~CMachineChildFrm() override;

  int PreferredWidth() const { return kPreferredWidth; }
};
