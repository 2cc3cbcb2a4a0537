// A machine tree view that logs in as admin against the server stand-in over loopback (with a log folder when the
// fixture names one) and waits until the tree shows the server's machines and the polls run.
#pragma once

#include <cstdlib>
#include <filesystem>

#include "tests/support/SimTestClient.h"
#include "tests/support/TreeViewTest.h"

class SimLoginTest : public TreeViewTest {
 protected:
  static constexpr int kWaitMs = 10000;

  void SetUp() override {
    server = StartServer(-1, 0, LogFolder());
    ASSERT_TRUE(server);
    setenv(CMachineDoc::kCommandPortVariable, std::to_string(server->Server().CommandPort()).c_str(), 1);
    setenv(CMachineDoc::kEventPortVariable, std::to_string(server->Server().EventPort()).c_str(), 1);
    server->Server().WithData([this](CSimData& data) {
      PrepareData(data);
      for (const CMachineItem* machine : data.ActiveMachines()) {
        if (machine->m_nGroup < CSimData::kListedGroups) machines.push_back(machine->m_dwIp);
      }
      for (int32_t index = 0; index < CSimData::kListedGroups; ++index) {
        if (data.UsedGroup(index)) groups.push_back(index);
      }
    });

    StoreAdminLogin();
    SetMessageBoxResponder([this](const BoxRequest& box) {
      boxes.push_back(box.text);
      return box.buttons == BoxButtons::YesNo ? QMessageBox::Yes : QMessageBox::Ok;
    });
    view.SetLiveWindows(&live);
    ASSERT_TRUE(view.Start(admin, settings));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view.CountMachineItems() == static_cast<int>(machines.size()) && view.TimerPeriod(100) > 0; },
        kWaitMs));
  }

  void TearDown() override {
    TreeViewTest::TearDown();
    unsetenv(CMachineDoc::kCommandPortVariable);
    unsetenv(CMachineDoc::kEventPortVariable);
  }

  // Changes the server's data set before the console logs in.
  virtual void PrepareData(CSimData&) {}
  // The server's log folder, whose days it writes and serves on its log port; none by default.
  virtual std::filesystem::path LogFolder() const { return {}; }

  std::unique_ptr<CSimServerThread> server;
  std::vector<uint32_t> machines;  // the server's active machines of listed groups, by address
  std::vector<int32_t> groups;     // the server's used groups of 0..98
  std::vector<QString> boxes;
};
