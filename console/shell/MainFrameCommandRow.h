// What the files of the main frame share: the row of its command table.
#pragma once

#include <cstdint>
#include <functional>

#include "console/shell/MainFrame.h"

// One command of the menus, the tray menu and the button bars.
struct CMainFrame::CommandRow {
  int id;
  uint32_t text;       // menu text
  bool gated;          // the rights gate runs first
  bool needsDialog;    // unavailable until a dialog is registered for the command (SetDialogOpener)
  int32_t dialogKind;  // a dialog's filter category or traffic kind, -1 for none
  bool raiseAfter;     // the frame comes to the top once the dialog has closed
  // What the command does; empty for a command that only opens its dialog (OpenDialog).
  std::function<void()> run;
};
