// Taking a machine record's carried parts: what it carries replaces what is held, the rest stays.
#include "common/MachineRecordParts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/MachineManager.h"
#include "common/TextHelpers.h"

namespace {

uint32_t Ip(std::string_view dotted) { return ParseIp(dotted).value(); }

TEST(TakeCarriedParts, MachineInformationKeepsWhatItDoesNotCarry) {
  CMachineManager store;
  CMachineItem held(&store);
  ASSERT_TRUE(held.ParseFromString("10.0.0.9/00:11:22:33:44:55/10.0.0.99/3/0/1/0/pc9/mark9/500/600/7/1/11/12/13"));
  CMachineItem info(&store);
  info.m_dwIp = Ip("10.0.0.9");
  info.SetMachineName("PC9");
  info.m_nGroup = 3;

  // Names compare ignoring case, so a changed case alone is no new identity; the deleted flag is cleared.
  RecordChange change =
      TakeCarriedParts(held, info, kRecordAddress | kRecordMachineName | kRecordGroup | kRecordPresence);
  EXPECT_FALSE(change.identity);
  EXPECT_FALSE(change.online);
  EXPECT_EQ(held.GetMachineName(), "PC9");
  EXPECT_EQ(held.GetMarkName(), "mark9");
  EXPECT_EQ(held.m_dwBoundIp, Ip("10.0.0.99"));
  EXPECT_EQ(held.m_nOnline, 1);
  EXPECT_EQ(held.m_nDeleted, 0);
  EXPECT_EQ(held.GetOwnRule().m_nSwitchMask, 11);
  EXPECT_EQ(held.GetOwnRule().m_stats.m_nTraffic, 500);
  std::string mac;
  MacToStdString(held.m_mac, mac);
  EXPECT_EQ(mac, "00:11:22:33:44:55");

  const uint8_t other[6] = {1, 2, 3, 4, 5, 6};
  info.SetMac(other);
  EXPECT_TRUE(TakeCarriedParts(held, info, kRecordMac).identity);
  EXPECT_TRUE(std::equal(held.m_mac, held.m_mac + 6, other));

  // A whole record replaces everything.
  CMachineItem online(&store);
  ASSERT_TRUE(online.ParseFromString("10.0.0.9/01:02:03:04:05:06/10.0.0.9/3/0/0/0/PC9//1/2/3/0/4/5/6"));
  change = TakeCarriedParts(held, online, kRecordWhole);
  EXPECT_TRUE(change.identity);  // the mark name went
  EXPECT_TRUE(change.online);
  EXPECT_EQ(held.GetMarkName(), "");
  EXPECT_EQ(held.m_nOnline, 0);
  EXPECT_EQ(held.GetOwnRule().m_nSwitchMask, 4);
}

}  // namespace
