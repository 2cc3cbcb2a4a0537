// The rule editors as a user works with them in sequence against the server stand-in: a machine deleted and
// added again by another console is a new machine in the editors as on the server, and so is a group added at
// the index of one deleted while its editor was open; Chinese words come back from the server at a new login;
// an editor whose link drops while it is open says so on OK and changes nothing.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/AnsiCodec.h"
#include "common/MachineManager.h"
#include "common/TextHelpers.h"
#include "console/controls/ControlId.h"
#include "console/controls/MachineTreeEx.h"
#include "console/machines/MachineTreeCommands.h"
#include "editors/Register.h"
#include "editors/backup/core/BackupRuleBits.h"
#include "editors/bandwidth/FluxRuleControlDlg.h"
#include "editors/kit/RuleTreeDlg.h"
#include "editors/simplerule/core/SimpleRuleBits.h"
#include "res/ids/BackupRuleIds.h"
#include "res/ids/LinkGateIds.h"
#include "res/ids/MachineDlgIds.h"
#include "res/ids/PolicyEditorIds.h"
#include "res/ids/SwitchMaskIds.h"
#include "res/ids/TreeCommandIds.h"
#include "res/ids/ValueDlgIds.h"
#include "tests/editors/EditorSimTest.h"
#include "tests/support/DialogAnswerer.h"

namespace {

using namespace ids;

class EditorSequencesSimTest : public EditorSimTest {
 protected:
  CMachineTreeView& View() { return *frame->MachineTreeView(); }
  const CMachineItem& FirstMachine() {
    CPolicyStore::MachinePosition position;
    Store().GetFirstMachinePosition(position);
    return *Store().GetNextMachine(position);
  }
  // Another console, logged in to the same stand-in.
  std::unique_ptr<TestClient> OtherConsole() {
    auto other = std::make_unique<TestClient>();
    if (!other->Connect(server->Server().CommandPort()) || !other->Login("admin", "")) return nullptr;
    return other;
  }
  // The flux editor on the machine's total bandwidth, as the page shows it: enabled, and the up limit.
  std::pair<bool, QString> ShownBandwidth(uint32_t address) {
    std::pair<bool, QString> shown;
    DialogAnswerer answer;
    answer.OnDialog(IDD_FLUX_RULE_CONTROL)
        .Then([&](QWidget& dialog) {
          dynamic_cast<CFluxRuleControlDlg&>(dialog).Tree()->CheckMachineByIp(address);
          shown = {FindById<QCheckBox>(&dialog, IDC_FLUX_ENABLED)->isChecked(),
                   FindById<QLineEdit>(&dialog, IDC_FLUX_UP_K)->text()};
        })
        .Cancel();
    EXPECT_TRUE(frame->OnCommand(ID_FLUX_TOTAL));
    EXPECT_TRUE(answer.Done());
    return shown;
  }
};

TEST_F(EditorSequencesSimTest, AMachineAddedAgainAfterItsDeletionHasNoneOfTheDeletedMachinesRules) {
  const CMachineItem& machine = FirstMachine();
  const uint32_t address = machine.m_dwIp;
  std::u16string mac;
  MacToString(machine.m_mac, mac);
  const int32_t group = machine.m_nGroup;

  // A bandwidth limit and a switch box for the machine.
  DialogAnswerer answer;
  answer.OnDialog(IDD_FLUX_RULE_CONTROL)
      .Then(
          [address](QWidget& dialog) { dynamic_cast<CFluxRuleControlDlg&>(dialog).Tree()->CheckMachineByIp(address); })
      .SetChecked(IDC_FLUX_ENABLED, true)
      .SetText(IDC_FLUX_UP_K, "1234")
      .Ok();
  answer.OnBox().Yes();
  ASSERT_TRUE(frame->OnCommand(ID_FLUX_TOTAL));
  ASSERT_TRUE(answer.Done());
  ASSERT_EQ(ShownBandwidth(address), std::make_pair(true, QString("1234")));

  // Deleted from the tree.
  View().Tree().setCurrentItem(View().FindMachineItemByIp(address));
  DialogAnswerer deletion;
  deletion.OnBox().Yes();
  View().findChild<CMachineTreeCommands*>()->OnCommand(ID_TREE_DELETE_MACHINE);
  ASSERT_TRUE(deletion.Done());
  ASSERT_EQ(View().FindMachineItemByIp(address), nullptr);
  ASSERT_TRUE(SyncWithServer(*frame));

  // Another console adds a machine at the address: the server knows it without the deleted one's rules.
  const auto other = OtherConsole();
  ASSERT_TRUE(other);
  std::string packet;
  other->composer.ComposeAddMachine(0, address, mac, u"newcomer", group, packet);
  other->Send(packet);
  ASSERT_TRUE(QTest::qWaitFor([&] { return View().FindMachineItemByIp(address) != nullptr; }, 5000));
  CBandWidthManager::Slot onServer{};
  server->Server().WithData(
      [&](CSimData& data) { onServer = data.FindActiveByIp(address)->GetOwnRule().GetBandWidth().GetSlot(0); });
  EXPECT_EQ(onServer.m_nEnabled, 0);
  EXPECT_NE(onServer.m_nUpKBytes, 1234);
  EXPECT_EQ(ShownBandwidth(address), std::make_pair(false, QString::number(onServer.m_nUpKBytes)));
  EXPECT_TRUE(boxes.texts.empty());
}

// Another console deletes the group whose editor is open and then adds a group at its index: the new group's
// editor shows the server's mask, not the edit made for the deleted group.
TEST_F(EditorSequencesSimTest, AGroupDeletedWhileItsEditorIsOpenLeavesNothingToTheNextGroupAtItsIndex) {
  int32_t group = 1;
  while (group < 99 && Store().GetGroupRule(group)->m_nUsed != 1) ++group;
  ASSERT_LT(group, 99);
  const MaskBox& box = SimpleRuleLayout().boxes[0];
  const auto other = OtherConsole();
  ASSERT_TRUE(other);
  std::string packet;
  DialogAnswerer answer;
  answer.OnDialog(IDD_GROUP_RULE_SET)
      .Then([&](QWidget& dialog) {
        other->composer.ComposeDeleteGroup(0, group, packet);
        other->Send(packet);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
              bool used = true;
              server->Server().WithData([&](CSimData& data) { used = data.UsedGroup(group) != nullptr; });
              return !used;
            },
            5000));
        FindById<QCheckBox>(&dialog, box.id)->setChecked(true);
      })
      .Ok();
  answer.OnBox().Yes();
  ASSERT_TRUE(frame->OpenGroupRule(group));
  ASSERT_TRUE(answer.Done());
  ASSERT_TRUE(QTest::qWaitFor([&] { return View().GroupItem(group) == nullptr; }, 5000));
  // The edit has reached the server before the group is added: the two consoles' requests come over two
  // connections, whose order nothing else decides.
  ASSERT_TRUE(SyncWithServer(*frame));

  other->composer.ComposeAddGroup(0, u"新组", packet);
  other->Send(packet);
  ASSERT_TRUE(QTest::qWaitFor([&] { return View().GroupItem(group) != nullptr; }, 5000));
  int64_t onServer = -1;
  server->Server().WithData([&](CSimData& data) { onServer = data.Store().GetGroupRule(group)->m_nSwitchMask; });
  ASSERT_EQ((onServer >> box.bit) & 1, 0);
  ASSERT_TRUE(SyncWithServer(*frame));
  DialogAnswerer reopened;
  reopened.OnDialog(IDD_GROUP_RULE_SET)
      .Then([&](QWidget& dialog) { EXPECT_FALSE(FindById<QCheckBox>(&dialog, box.id)->isChecked()); })
      .Cancel();
  ASSERT_TRUE(frame->OpenGroupRule(group));
  EXPECT_TRUE(reopened.Done());
}

// Words outside ASCII go out in the code page, are held by the server and come back at a new login.
TEST_F(EditorSequencesSimTest, ChineseLibraryAndFilterWordsAreBackAfterANewLogin) {
  const std::string word = ToAnsi(u"赌博");
  const std::string filtered = ToAnsi(u"赌场");
  const auto holds = [&](CMachineManager& store) {
    return store.GetWordLibraries().ForLibType(10)->Contains(word) &&
           store.GetGroupRule(0)->GetContentFilters()->GetCategory(6).words.Contains(filtered);
  };
  DialogAnswerer answer;
  answer.OnDialog(IDD_ALL_LIB_MANAGER).Press(IDC_LIB_KEYWORDS).Ok();
  answer.OnDialog(IDD_LIB_MANAGER).Press(IDC_LIB_ADD).Ok();
  answer.OnDialog(IDD_ADD_KEY_WORD).SetText(IDC_KEY_WORD, QString::fromStdU16String(u"赌博")).Ok();
  ASSERT_TRUE(frame->OnCommand(ID_LIBRARY_MANAGER));
  ASSERT_TRUE(answer.Done());
  answer.OnDialog(IDD_CONTENT_FILTER_RULE)
      .Then([](QWidget& dialog) {
        CMachineTreeEx& tree = *dynamic_cast<CRuleTreeDlg&>(dialog).Tree();
        tree.setCurrentItem(tree.GetRootItem());
        tree.GetRootItem()->child(0)->setCheckState(0, Qt::Checked);
      })
      .Press(IDC_FILTER_ADD)
      .SetChecked(IDC_EDITOR_BLOCK, true)
      .Ok();
  answer.OnDialog(IDD_ADD_KEY_WORD).SetText(IDC_KEY_WORD, QString::fromStdU16String(u"赌场")).Ok();
  ASSERT_TRUE(frame->OnCommand(ID_FILTER_FORUM));
  ASSERT_TRUE(answer.Done());
  ASSERT_TRUE(SyncWithServer(*frame));
  bool onServer = false;
  server->Server().WithData([&](CSimData& data) { onServer = holds(data.Store()); });
  EXPECT_TRUE(onServer);

  Store().GetWordLibraries().ForLibType(10)->RemoveAll();
  Store().GetGroupRule(0)->GetContentFilters()->Clear();
  View().SetLoginDialog([](QWidget*) { return true; });
  ASSERT_TRUE(View().ConnectToServer());
  EXPECT_TRUE(QTest::qWaitFor([&] { return holds(Store()); }, 10000));
  EXPECT_TRUE(boxes.texts.empty());
}

// A user's change in an editor whose link drops while it is open: OK (and Yes to the question) tells the user
// with box 140, sends nothing and leaves the console's copy as it was; the dialog stays open until Cancel.
TEST_F(EditorSequencesSimTest, AnEditorWhoseLinkDropsWhileItIsOpenSaysSoAndChangesNothing) {
  const CMachineItem& machine = FirstMachine();
  const uint32_t address = machine.m_dwIp;
  const int32_t group = machine.m_nGroup;
  const int switchBox = SimpleRuleLayout().boxes[0].id;
  const int backupBox = BackupRuleLayout().boxes[0].id;
  // What each edit would change in the console's copy, as a text.
  const auto machineRules = [address](CMachineManager& store) {
    const CRule& own = store.FindMachineByIp(address)->GetOwnRule();
    std::string values;
    own.GetBandWidth().FormatType(0, values);
    return std::to_string(own.m_nSwitchMask) + "/" + std::to_string(own.m_nBackupMask) + "/" + values;
  };
  const auto ruleSets = [group](CMachineManager& store) {
    return std::to_string(store.GetGlobalRule()->m_nSwitchMask) + "/" +
           std::to_string(store.GetGroupRule(group)->m_nSwitchMask);
  };
  const auto click = [](int id) { return [id](QWidget& dialog) { FindById<QCheckBox>(&dialog, id)->click(); }; };
  const auto checkMachine = [address](QWidget& dialog) {
    dynamic_cast<CRuleTreeDlg&>(dialog).Tree()->CheckMachineByIp(address);
  };
  struct Case {
    const char* name;
    std::function<void()> open;
    int dialog;
    std::vector<std::function<void(QWidget&)>> changes;
    std::function<std::string(CMachineManager&)> copy;
  };
  const Case cases[] = {
      {"global rule",
       [&] { frame->OnCommand(ID_GLOBAL_RULE); },
       IDD_ALL_MACHINE_SIMPLE_RULE,
       {click(switchBox)},
       ruleSets},
      {"group rule", [&] { frame->OpenGroupRule(group); }, IDD_GROUP_RULE_SET, {click(switchBox)}, ruleSets},
      {"machine rule",
       [&] { frame->OpenSingleMachineRule(group, address); },
       IDD_IP_RULE_SET,
       {click(switchBox)},
       machineRules},
      {"machine backup",
       [&] { frame->OnCommand(ID_BACKUP_RULE); },
       IDD_IP_SIMPLE_BACK_RULE,
       {checkMachine, click(backupBox)},
       machineRules},
      {"bandwidth",
       [&] { frame->OnCommand(ID_FLUX_TOTAL); },
       IDD_FLUX_RULE_CONTROL,
       {checkMachine, click(IDC_FLUX_ENABLED)},
       machineRules},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame.reset();
    StartServer();
    frame = LoggedIn(u"admin", u"");
    ASSERT_TRUE(frame);
    RegisterEditorDialogs(*frame);
    const std::string before = c.copy(Store());
    boxes.texts.clear();
    DialogAnswerer answer;
    DialogAnswerer::DialogStep& step = answer.OnDialog(c.dialog);
    for (const auto& change : c.changes) step.Then(change);
    step.Then([&](QWidget&) {
          server.reset();  // the stand-in stops
          ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->GetServerLink()->IsLoggedIn(); }, 5000));
        })
        .Ok();
    answer.OnDialog(c.dialog).Cancel();
    c.open();
    EXPECT_TRUE(answer.Done());
    EXPECT_EQ(std::count(boxes.texts.begin(), boxes.texts.end(), Str(IDS_LINK_DOWN)), 1);
    EXPECT_EQ(c.copy(Store()), before);
  }
}

}  // namespace
