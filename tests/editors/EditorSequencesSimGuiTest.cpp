// The rule editors as a user works with them in sequence against the server stand-in: a machine deleted and
// added again, by this console or another one, is a new machine in the editors as on the server; an editor
// whose link drops while it is open says so on OK and changes nothing.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QLineEdit>

#include <functional>
#include <memory>
#include <string>

#include "common/AnsiCodec.h"
#include "common/MachineManager.h"
#include "common/TextHelpers.h"
#include "console/controls/ControlId.h"
#include "console/controls/MachineTreeEx.h"
#include "console/machines/MachineTreeCommands.h"
#include "editors/Register.h"
#include "editors/bandwidth/FluxRuleControlDlg.h"
#include "res/ids/PolicyEditorIds.h"
#include "res/ids/SwitchMaskIds.h"
#include "res/ids/TreeCommandIds.h"
#include "tests/frame/FrameTestUtil.h"
#include "tests/support/DialogAnswerer.h"

namespace {

using namespace ids;

class EditorSequencesSimTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    StartServer();
    frame = LoggedIn(u"admin", u"");
    ASSERT_TRUE(frame);
    RegisterEditorDialogs(*frame);
  }
  void TearDown() override {
    frame.reset();
    FrameTest::TearDown();
  }

  CMachineManager& Store() { return *frame->GetMachineManager(); }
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

  std::unique_ptr<CMainFrame> frame;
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

}  // namespace
