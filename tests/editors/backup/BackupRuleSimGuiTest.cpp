// The machine backup editor against the server stand-in over loopback: a mask saved for three machines is what
// the server holds for them, and what the console's copy holds again after a new login.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <initializer_list>
#include <map>
#include <optional>

#include "common/MachineManager.h"
#include "console/controls/ControlId.h"
#include "console/controls/MachineTreeEx.h"
#include "editors/backup/BackupRulePage.h"
#include "editors/backup/IPSimpleBackRuleDlg.h"
#include "tests/support/SimLoginTest.h"

namespace {

constexpr int64_t Bits(std::initializer_list<int> bits) {
  uint64_t mask = 0;
  for (int bit : bits) mask |= uint64_t{1} << bit;
  return static_cast<int64_t>(mask);
}
// Five of the 49 boxes checked, and the bits that no box of the dialog shows.
constexpr int64_t kBoxes = Bits({0, 2, 19, 49, 59});
constexpr int64_t kUnboxed = Bits({1, 6, 7, 28, 29, 30, 31, 33, 43, 53, 55, 60, 61, 62, 63});

class BackupRuleSimTest : public SimLoginTest {
 protected:
  std::map<uint32_t, int64_t> OnServer() {
    std::map<uint32_t, int64_t> masks;
    server->Server().WithData([&](CSimData& data) {
      for (const CMachineItem* machine : data.ActiveMachines())
        masks[machine->m_dwIp] = machine->GetOwnRule().m_nBackupMask;
    });
    return masks;
  }
  std::optional<int64_t> InConsole(uint32_t address) {
    const CMachineItem* record = Store().FindMachineByIp(address);
    return record ? std::optional(record->GetOwnRule().m_nBackupMask) : std::nullopt;
  }
};

TEST_F(BackupRuleSimTest, AMaskSavedForThreeMachinesReachesTheServerAndComesBackAtTheNextLogin) {
  ASSERT_GE(machines.size(), 4u);
  const std::map<uint32_t, int64_t> before = OnServer();
  const std::vector<uint32_t> edited(machines.begin(), machines.begin() + 3);
  {
    ConsoleContext context(nullptr, Store(), Link(), settings, admin);
    CIPSimpleBackRuleDlg dialog(context);
    dialog.Tree()->GetRootItem()->setCheckState(0, Qt::Unchecked);
    for (uint32_t address : edited) dialog.Tree()->CheckMachineByIp(address);
    BackupRuleToDialog(&dialog, kBoxes);
    QTest::mouseClick(FindById<QPushButton>(&dialog, 1), Qt::LeftButton);
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
  }
  std::map<uint32_t, int64_t> expected = before;
  for (uint32_t address : edited) expected[address] = (before.at(address) & kUnboxed) | kBoxes;
  EXPECT_TRUE(QTest::qWaitFor([&] { return OnServer() == expected; }, kWaitMs));

  // A new login replaces the console's copy with the server's.
  for (uint32_t address : edited) Store().FindMachineByIp(address)->GetOwnRule().m_nBackupMask = 0;
  view.SetLoginDialog([](QWidget*) { return true; });
  ASSERT_TRUE(view.ConnectToServer());
  const auto loadedAgain = [&] {
    for (uint32_t address : edited) {
      if (!view.FindMachineItemByIp(address) || InConsole(address) != expected.at(address)) return false;
    }
    return view.CountMachineItems() == static_cast<int>(machines.size());
  };
  EXPECT_TRUE(QTest::qWaitFor(loadedAgain, kWaitMs));
  EXPECT_EQ(boxes.size(), 1u);  // the question
}

}  // namespace
