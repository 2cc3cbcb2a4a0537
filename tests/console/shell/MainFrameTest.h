// The fixture of the main frame's tests: a frame over the server stand-in on loopback, its menu and button
// entries, and a dialog with a check-box tree opened and cancelled.
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>

#include <fstream>
#include <functional>
#include <map>

#include "common/MachineManager.h"
#include "common/SettingsMgr.h"
#include "common/TextHelpers.h"
#include "console/controls/ColumnTreeCtrl.h"
#include "console/controls/ConsoleIcons.h"
#include "console/controls/ControlId.h"
#include "console/controls/MachineTreeEx.h"
#include "console/controls/SystemTray.h"
#include "console/controls/ToolBarEx.h"
#include "console/live/LiveLogView.h"
#include "console/live/LiveWindows.h"
#include "console/live/LogChildFrame.h"
#include "console/live/NbtInfoView.h"
#include "console/live/NoteMessageView.h"
#include "console/machines/MachineChildFrm.h"
#include "console/machines/MachineTreeCommands.h"
#include "console/machines/MachineTreeView.h"
#include "console/machines/SendMessageDlg.h"
#include "console/session/ExternalProgram.h"
#include "editors/Register.h"
#include "editors/kit/RuleTreeDlg.h"
#include "editors/simplerule/core/SimpleRuleBits.h"
#include "link/MessageTypes.h"
#include "link/PollTimers.h"
#include "link/ReplyQueue.h"
#include "logs/Register.h"
#include "logs/models/FluxModel.h"
#include "logs/query/LogQueryBaseDlg.h"
#include "logs/viewers/FluxLogDlg.h"
#include "res/ids/LogExportIds.h"
#include "res/ids/LogQueryIds.h"
#include "res/ids/SwitchMaskIds.h"
#include "res/ids/TreeCommandIds.h"
#include "sim/DayFiles.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/FrameTestUtil.h"
#include "tests/support/Screenshot.h"

class MainFrameTest : public FrameTest {
 protected:
  static QAction* MenuAction(CMainFrame& frame, int id) {
    for (QMenu* menu : frame.menuBar()->findChildren<QMenu*>()) {
      for (QAction* action : menu->actions()) {
        if (GetControlId(action) == id) return action;
      }
    }
    return nullptr;
  }
  static QAction* BarAction(CToolBarEx* bar, int id) {
    for (int i = 0; i < bar->GetButtonCount(); ++i) {
      if (GetControlId(bar->GetButton(i)) == id) return bar->GetButton(i);
    }
    return nullptr;
  }
};

// What a dialog with a check-box tree showed while it ran: its parent and what its tree had checked. The dialog
// that command opens is cancelled.
struct SeenTree {
  QWidget* parent = nullptr;
  std::vector<uint32_t> machines;
  std::vector<int32_t> groups;
};

// The first machine of the frame's store, or null.
inline const CMachineItem* FirstMachine(const CMainFrame& frame) {
  CPolicyStore::MachinePosition position;
  const CMachineManager& store = *frame.GetMachineManager();
  return store.GetFirstMachinePosition(position) ? store.GetNextMachine(position) : nullptr;
}

template <typename Dialog>
SeenTree OpenAndCancel(int dialogId, const std::function<void()>& command) {
  SeenTree seen;
  DialogAnswerer answer;
  answer.OnDialog(dialogId)
      .Then([&](QWidget& window) {
        auto& dialog = dynamic_cast<Dialog&>(window);
        seen.parent = dialog.parentWidget();
        dialog.Tree()->GetCheckedIps(seen.machines);
        std::vector<std::string> names;
        dialog.Tree()->GetCheckedGroups(seen.groups, names);
      })
      .Cancel();
  command();
  EXPECT_TRUE(answer.Done()) << dialogId;
  return seen;
}
