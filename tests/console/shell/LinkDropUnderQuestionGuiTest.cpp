// The commands that ask a question and then send, over the stand-in, with the command link dropping while the
// question is open: Yes then shows box 140, sends nothing and leaves the console's copy as it was.
#include <QComboBox>
#include <QPushButton>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "common/TextHelpers.h"
#include "console/controls/IpAddressEdit.h"
#include "console/machines/AddMachineDlg.h"
#include "console/machines/core/MachineDlgChecks.h"
#include "res/ids/LinkGateIds.h"
#include "res/ids/MachineDlgIds.h"
#include "res/ids/MachineTreeIds.h"
#include "tests/console/shell/MainFrameTest.h"

namespace {

using namespace ids;

// Drives each asking command of the frame, the machine tree and the add dialog through the same
// steps. The console's copy is written out as text, the command runs, the link state changes while
// its question is open, and Yes is answered. The text must then be the same, the link box must
// have appeared and the server must have logged no such request. One logged-in frame serves all
// the runs, so each run also relies on the earlier ones having changed nothing.
QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

// The addresses, ranges and rule masks that the factory reset empties.
std::string RulesText(CMachineManager& store) {
  std::vector<uint32_t> addresses;
  store.GetNeverBlocked().GetAll(addresses);
  // Sorted, as the ranges are below, so that the text depends on the contents and not on the order
  // in which the store returns them.
  std::sort(addresses.begin(), addresses.end());
  std::vector<std::string> ranges;
  store.GetIdleRanges().GetAll(ranges);
  std::sort(ranges.begin(), ranges.end());
  std::string text =
      std::to_string(store.GetGlobalRule()->m_nSwitchMask) + "/" + std::to_string(store.GetGroupRule(1)->m_nSwitchMask);
  for (uint32_t address : addresses) text += " " + IpToString(address);
  for (const std::string& range : ranges) text += " " + range;
  return text;
}

// Each machine's group in the store and in the tree, and whether it is deleted, with its bound address.
std::string MachinesText(CMachineManager& store, CMachineTreeView& view) {
  std::string text;
  for (int last = 20; last < 80; ++last) {
    const uint32_t address = *ParseIp("192.168.1." + std::to_string(last));
    const CMachineItem* record = store.FindMachineByIp(address);
    if (!record) continue;
    const CColumnTreeItem* item = view.FindMachineItemByIp(address);
    text += std::to_string(last) + ":" + std::to_string(record->m_nGroup) + "/" +
            std::to_string(item ? view.GroupOfItem(item) : -1) + "/" + std::to_string(record->m_nDeleted) + "/" +
            IpToString(record->m_dwBoundIp) + " ";
  }
  // One character for each group from 0 to 5, so a group that vanished from the tree shows even if
  // it held no machines.
  for (int32_t group = 0; group < 6; ++group) text += view.GroupItem(group) ? "g" : "-";
  return text;
}

TEST_F(MainFrameTest, AQuestionAnsweredYesAfterTheLinkDroppedShowsBox140AndChangesNothing) {
  StartServer();
  auto frame = LoggedIn(u"admin", u"");
  ASSERT_TRUE(frame);
  CMachineTreeView& view = *frame->MachineTreeView();
  CMachineManager& store = *frame->GetMachineManager();
  CServerLink& link = *frame->GetServerLink();
  auto* commands = view.findChild<CMachineTreeCommands*>();
  ASSERT_NE(commands, nullptr);
  // Builds a command to be run later. The item is made current first, because OnCommand is given
  // only the id. Callers look the item up inside their own lambda, so it is found when the case
  // runs and not when the table is built.
  const auto treeCommand = [&](CColumnTreeItem* item, int id) {
    return [&view, commands, item, id] {
      view.Tree().setCurrentItem(item);
      commands->OnCommand(id);
    };
  };
  QAction* stopEntry = MenuAction(*frame, ID_STOP_SERVICE);
  const IpRangeEntry range{u"192.168.1.30", u"192.168.1.35", 4};
  // Becomes null by itself if the dialog is deleted, which is what the later checks of addDialog
  // rely on.
  QPointer<CAddMachineDlg> addDialog;
  const auto openAddDialog = [&] {
    treeCommand(view.RootItem(), ID_TREE_ADD_MACHINE)();
    addDialog = view.findChild<CAddMachineDlg*>();
    ASSERT_TRUE(addDialog && addDialog->isVisible());
    FindById<CIpAddressEdit>(addDialog, IDC_ADD_RANGE_START)->SetText(range.start);
    FindById<CIpAddressEdit>(addDialog, IDC_ADD_RANGE_END)->SetText(range.end);
    auto* groups = FindById<QComboBox>(addDialog, IDC_ADD_RANGE_GROUP);
    // Picks the entry by the number its text starts with, here "4".
    groups->setCurrentIndex(groups->findText(QString::number(range.group), Qt::MatchStartsWith));
  };

  struct Case {
    const char* name;
    std::function<void()> prepare;  // may be empty
    std::function<void()> command;
    QString question;
    uint32_t request;
    std::function<std::string()> copy;  // what the command would change in the console's copy
  };
  const Case cases[] = {
      {"restore factory rules",
       {},
       [&] { frame->OnCommand(ID_FACTORY_RULES); },
       Str(IDS_FACTORY_RULES_QUESTION),
       MSG_RESTORE_FACTORY_RULES,
       [&] { return RulesText(store) + MachinesText(store, view); }},
      {"stop service",
       {},
       [&] { frame->OnCommand(ID_STOP_SERVICE); },
       Str(IDS_STOP_SERVICE_QUESTION),
       MSG_STOP_SERVICE,
       [&] {
         // Holds both the stored setting and the tick of the menu entry, since either could change
         // without the other.
         return std::to_string(frame->ServerSettings().m_Network.bStopCap) + (stopEntry->isChecked() ? "v" : "-");
       }},
      {"restart service",
       {},
       [&] { frame->OnCommand(ID_RESTART_SERVER); },
       Str(IDS_RESTART_SERVER_QUESTION),
       MSG_RESTART_SERVER,
       [] { return std::string(); }},
      {"move an address range", openAddDialog,
       [&] { QTest::mouseClick(FindById<QPushButton>(addDialog, IDC_ADD_RANGE), Qt::LeftButton); },
       Q(IpRangeQuestion(range)), MSG_ADD_IP_RANGE,
       [&] { return MachinesText(store, view) + (addDialog && addDialog->isVisible() ? " open" : " closed"); }},
      {"delete a group",
       {},
       [&] { treeCommand(view.GroupItem(1), ID_TREE_DELETE_GROUP)(); },
       Str(IDS_TREE_DELETE_GROUP),
       MSG_DELETE_GROUP,
       [&] { return MachinesText(store, view); }},
      {"delete a group's machines",
       {},
       [&] { treeCommand(view.GroupItem(2), ID_TREE_DELETE_GROUP_MACHINES)(); },
       Str(IDS_TREE_DELETE_GROUP_MACHINES),
       MSG_DELETE_GROUP_MACHINES,
       [&] { return MachinesText(store, view); }},
      {"delete a machine",
       {},
       [&] { treeCommand(view.FindMachineItemByIp(*ParseIp("192.168.1.50")), ID_TREE_DELETE_MACHINE)(); },
       Str(IDS_DELETE_MACHINE),
       MSG_DELETE_MACHINE,
       [&] { return MachinesText(store, view); }},
      {"reset the bound addresses",
       {},
       [&] { treeCommand(view.RootItem(), ID_TREE_RESET_BOUND_IPS)(); },
       Str(IDS_TREE_RESET_BOUND_IPS),
       MSG_RESET_BOUND_IPS,
       [&] { return MachinesText(store, view); }},
  };
  // Gone, or connected again with the login not yet answered, where a request would reach the server.
  const std::pair<const char*, uint32_t> drops[] = {{"dropped", CServerLink::kDisconnected},
                                                    {"connected again", CServerLink::kConnected}};
  // Bound addresses that differ from the machines' own, so that a reset would show.
  store.FindMachineByIp(*ParseIp("192.168.1.40"))->m_dwBoundIp = *ParseIp("192.168.1.240");
  // Two link states times eight commands, so sixteen runs on the same frame.
  for (const auto& [dropName, dropState] : drops) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", " + dropName);
      if (c.prepare) c.prepare();
      // Taken after the preparation, so the add dialog counts as open in the text and must still
      // be open after the refused move.
      const std::string before = c.copy();
      // Leaves only this run's requests to be counted.
      server->Server().ClearRequestLog();
      DialogAnswerer answer;
      // The state changes inside the step that answers the question, before Yes is pressed. The
      // command therefore starts on a logged-in link and meets the changed state only once the
      // question is answered. The state is captured by value under a new name, as C++17 does not
      // let a lambda capture a structured binding directly.
      answer.OnBox(c.question).Then([&link, state = dropState] { link.SetState(state); }).Yes();
      answer.OnBox(IDS_LINK_DOWN).Ok();
      c.command();
      EXPECT_TRUE(answer.Done());
      EXPECT_EQ(c.copy(), before);
      // Logged in again for the sync and for the next run. Counting comes after the sync, so that
      // a request still on its way to the server is not missed.
      link.SetState(CServerLink::kLoggedIn);
      ASSERT_TRUE(SyncWithServer(*frame));
      EXPECT_EQ(Count(c.request), 0u);
      // Only hidden, so the next command starts without the dialog in front; the move case opens
      // it again in its preparation.
      if (addDialog) addDialog->hide();
    }
  }
}

}  // namespace
