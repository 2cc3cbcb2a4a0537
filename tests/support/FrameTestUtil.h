// What the main frame's and the application's tests share: the console's settings in a fresh folder over an
// in-memory registry, the server stand-in with its demo data on free loopback ports (the console finds them
// through the port variables), a tray that has a notification area, a log of every box, waiting for a frame to be
// logged in, and frames started against the stand-in.
#pragma once

#include <gtest/gtest.h>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/AnsiCodec.h"
#include "console/controls/ColumnTreeCtrl.h"
#include "console/controls/MessageBox.h"
#include "console/controls/Str.h"
#include "console/controls/SystemTray.h"
#include "console/machines/MachineDoc.h"
#include "console/machines/MachineTreeView.h"
#include "console/session/ConsoleSettings.h"
#include "console/session/LoginCheck.h"
#include "console/shell/MainFrame.h"
#include "link/MessageTypes.h"
#include "link/PollTimers.h"
#include "link/ServerLink.h"
#include "platform/MemoryRegistry.h"
#include "res/ids/MainFrameIds.h"
#include "tests/support/SimTestClient.h"
#include "tests/support/TempFolder.h"

// A tray on a platform that has a notification area; balloons are recorded.
class FakeTray : public CSystemTray {
 public:
  std::vector<QString>* balloons;
  explicit FakeTray(std::vector<QString>* log) : balloons(log) {}

 protected:
  bool IsTrayAvailable() const override { return true; }
  void ShowPlatformBalloon(const QString&, const QString& body, int) override { balloons->push_back(body); }
};

// Every box shown, answered with a fixed button.
struct BoxLog {
  std::vector<QString> texts;
  QMessageBox::StandardButton answer = QMessageBox::Yes;

  void Install() {
    SetMessageBoxResponder([this](const BoxRequest& request) {
      texts.push_back(request.text);
      return request.buttons == BoxButtons::Ok ? QMessageBox::Ok : answer;
    });
  }
  // The string ids of the boxes in order, for the texts of the given ids (others read 0).
  std::vector<uint32_t> Ids(std::initializer_list<uint32_t> known) const {
    std::vector<uint32_t> out;
    for (const QString& text : texts) {
      uint32_t id = 0;
      for (uint32_t candidate : known) {
        if (text == Str(candidate)) id = candidate;
      }
      out.push_back(id);
    }
    return out;
  }
};

class ConsoleTest : public testing::Test {
 protected:
  void SetUp() override {
    previousRegistry = SetCurrentRegistry(std::make_unique<CMemoryRegistry>());
    std::filesystem::create_directories(folder / "program");
    settings = std::make_unique<CConsoleSettings>(FromUtf8(folder / "program"), FromUtf8(folder / "data"));
    settings->Language = u"gb";
    boxes.Install();
  }
  void TearDown() override {
    SetMessageBoxResponder({});
    server.reset();
    settings.reset();
    SetCurrentRegistry(std::move(previousRegistry));
    unsetenv(CMachineDoc::kCommandPortVariable);
    unsetenv(CMachineDoc::kEventPortVariable);
    CStringTable::Instance().Reset();
  }

  // The stand-in with the demo data and the built-in users, on ports the console is pointed at.
  void StartServer(double liveRate = 0) {
    server = ::StartServer(-1, liveRate);
    ASSERT_TRUE(server);
    setenv(CMachineDoc::kCommandPortVariable, std::to_string(server->Server().CommandPort()).c_str(), 1);
    setenv(CMachineDoc::kEventPortVariable, std::to_string(server->Server().EventPort()).c_str(), 1);
  }

  // The user, the digest of the password and the stand-in's address stored as the login dialog stores them.
  void StoreLogin(const std::u16string& user, const std::u16string& password) {
    ASSERT_TRUE(StoreLoginEntry({user, password, u"127.0.0.1"}, *settings));
  }

  // The request types that reached the stand-in's command port, in order.
  std::vector<uint32_t> CommandRequests() const {
    std::vector<uint32_t> types;
    for (const CSimServer::LogEntry& entry : server->Server().RequestLog()) {
      if (entry.link == CSimServer::Link::kCommand) types.push_back(entry.type);
    }
    return types;
  }

  // Until the frame's title shows the working state and the tree holds machines of the store.
  static bool WaitLoggedIn(CMainFrame& frame, int timeoutMs = 10000) {
    const QString title = frame.Caption() + "--" + Str(217);
    return QTest::qWaitFor(
        [&] {
          const CMachineTreeView* tree = frame.MachineTreeView();
          return frame.windowTitle() == title && tree && tree->RootItem() && tree->CountMachineItems() > 0;
        },
        timeoutMs);
  }

  TempFolder folder;
  std::unique_ptr<CRegistryBackend> previousRegistry;
  std::unique_ptr<CConsoleSettings> settings;
  std::unique_ptr<CSimServerThread> server;
  BoxLog boxes;
};

// A main frame over the stand-in: created and shown, its machine document started as a user.
class FrameTest : public ConsoleTest {
 protected:
  std::unique_ptr<CMainFrame> MakeFrame(std::unique_ptr<CSystemTray> tray = nullptr) {
    auto frame = std::make_unique<CMainFrame>(*settings);
    if (tray) frame->SetTray(std::move(tray));
    EXPECT_TRUE(frame->Create());
    frame->CreateChildFrames();
    frame->resize(1000, 700);
    frame->show();
    return frame;
  }
  // Started against the stand-in as user; a later login dialog is cancelled.
  std::unique_ptr<CMainFrame> Started(const std::u16string& user, const std::u16string& password,
                                      std::unique_ptr<CSystemTray> tray = nullptr) {
    StoreLogin(user, password);
    auto frame = MakeFrame(std::move(tray));
    EXPECT_TRUE(frame->StartMachineDocument([](QWidget*) { return false; }));
    return frame;
  }
  // Started and logged in; null, as a failure, when the login did not come, so that the test ends there.
  std::unique_ptr<CMainFrame> LoggedIn(const std::u16string& user, const std::u16string& password,
                                       std::unique_ptr<CSystemTray> tray = nullptr) {
    auto frame = Started(user, password, std::move(tray));
    if (WaitLoggedIn(*frame)) return frame;
    ADD_FAILURE() << "the console did not log in";
    return nullptr;
  }
  // Every request sent before this one has reached the stand-in once the online poll (48) arrives.
  bool SyncWithServer(CMainFrame& frame) {
    const size_t polls = Count(MSG_GET_ONLINE_LIST);
    frame.MachineTreeView()->OnTimer(CPollTimers::kOnlineTimer);
    return QTest::qWaitFor([&] { return Count(MSG_GET_ONLINE_LIST) > polls; }, 5000);
  }
  size_t Count(uint32_t type) const {
    const std::vector<uint32_t> types = CommandRequests();
    return static_cast<size_t>(std::count(types.begin(), types.end(), type));
  }
};
