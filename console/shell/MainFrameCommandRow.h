// What the files of the main frame share: the row of its command table.
#pragma once

#include <cstdint>
#include <functional>

#include "console/shell/MainFrame.h"

// One command of the menus, the tray menu and the button bars.
struct CMainFrame::CommandRow {
  enum Kind { kBuiltIn, kDialog, kAdminDialog, kFolderPicker, kRightsViewer };
  int id;
  uint32_t text;  // menu text
  Kind kind;
  bool gated;                 // the rights gate runs first
  int32_t dialogKind;         // a dialog's filter category or traffic kind, -1 for none
  bool raiseAfter;            // the frame comes to the top once the dialog has closed
  std::function<void()> run;  // a built-in command
};
