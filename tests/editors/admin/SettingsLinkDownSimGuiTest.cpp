// The port, network and system settings with the command link down by the time the user confirms the save:
// box 140, nothing sent, and the console's copy as it was, so that it never runs ahead of the server.
#include <QTest>

#include <functional>

#include "common/PortDefine.h"
#include "common/SettingsMgr.h"
#include "link/MessageTypes.h"
#include "link/ServerLink.h"
#include "res/ids/AdminIds.h"
#include "res/ids/LinkGateIds.h"
#include "res/ids/MachineDlgIds.h"
#include "tests/editors/EditorSimTest.h"
#include "tests/support/DialogAnswerer.h"

namespace {

using namespace ids;

using SettingsLinkDownTest = EditorSimTest;

TEST_F(SettingsLinkDownTest, ASaveWithTheLinkDownLeavesTheCopyAsItWas) {
  struct Case {
    const char* name;
    int command;
    int dialog;
    int control;
    const char* text;
    bool closeBox;  // the dialog saves from its close box rather than OK
    std::function<bool(CMainFrame&)> copyAsItWas;
  };
  const int32_t httpPort = frame->Ports().m_nHttpProxyPort;
  const CSettingsMgr::Network network = frame->ServerSettings().m_Network;
  const CSettingsMgr::General general = frame->ServerSettings().m_General;
  const Case cases[] = {
      {"ports", ID_PORT_DEFINE, IDD_PORT_DEFINE, IDC_PORT_HTTP, "3128", true,
       [&](CMainFrame& f) { return f.Ports().m_nHttpProxyPort == httpPort; }},
      {"network", ID_NETWORK_SETTINGS, IDD_NETWORK_SETTINGS, IDC_NET_MASK, "255.255.0.0", false,
       [&](CMainFrame& f) { return f.ServerSettings().m_Network.strAllNetMask == network.strAllNetMask; }},
      {"system", ID_SYSTEM_SETTINGS, IDD_SYSTEM_SETTINGS, IDC_SYS_LOG_DAYS, "45", false,
       [&](CMainFrame& f) { return f.ServerSettings().m_General.LogSaveData == general.LogSaveData; }},
  };
  ASSERT_NE(httpPort, 3128);
  ASSERT_NE(network.strAllNetMask, u"255.255.0.0");
  ASSERT_NE(general.LogSaveData, 45u);
  ASSERT_TRUE(SyncWithServer(*frame));
  const size_t saves = Count(MSG_SET_SETTINGS);

  CServerLink& link = *frame->GetServerLink();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogAnswerer answer;
    auto& step = answer.OnDialog(c.dialog).SetText(c.control, c.text).Then([&](QWidget&) {
      // The link drops while the dialog is open.
      link.SetState(CServerLink::kDisconnected);
    });
    if (c.closeBox) {
      step.Then([](QWidget& dialog) { dialog.close(); });
    } else {
      step.Ok();
    }
    answer.OnBox(IDS_ADMIN_SEND_QUESTION).Yes();
    answer.OnBox(IDS_LINK_DOWN).Ok();
    ASSERT_TRUE(frame->OnCommand(c.command));
    EXPECT_TRUE(answer.Done());
    EXPECT_TRUE(c.copyAsItWas(*frame));
    link.SetState(CServerLink::kLoggedIn);
  }
  ASSERT_TRUE(SyncWithServer(*frame));
  EXPECT_EQ(Count(MSG_SET_SETTINGS), saves);
}

}  // namespace
