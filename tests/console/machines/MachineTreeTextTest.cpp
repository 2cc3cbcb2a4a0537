// What the machine tree shows and exports, and its orders, without a window: the root text, the format markers,
// the export text and the machine comparisons.
#include "console/controls/core/NameFilter.h"
#include "console/machines/core/MachineTreeText.h"

#include <gtest/gtest.h>

#include <QString>

#include <string>

#include "common/AnsiCodec.h"
#include "common/MachineManager.h"
#include "common/TextHelpers.h"
#include "console/machines/core/MachineCompare.h"

namespace {

// The parse result is dereferenced unchecked, so last has to give a valid address, 0 to 255.
uint32_t Ip(int last) { return *ParseIp("192.168.1." + std::to_string(last)); }
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// Each unit shows whole units of what the larger one left over, and spare bytes are dropped: 1 G +
// 5 M + 3 K + 7 bytes reads 1, 5 and 3, and 1023 bytes read as zero K. Nothing is larger than G,
// so 5 << 40 bytes become 5120 G.
TEST(MachineTreeText, RootTextShowsCountAndTrafficAsGigaMegaKilo) {
  const struct {
    int64_t machines;
    uint64_t traffic;
    const char* text;
  } cases[] = {
      {0, 0, "所有机器(机器数:0,当日总流量:0 G: 0M:0 K)"},
      {3, 1073741824, "所有机器(机器数:3,当日总流量:1 G: 0M:0 K)"},
      {12, (uint64_t{1} << 30) + 5 * 1048576 + 3 * 1024 + 7, "所有机器(机器数:12,当日总流量:1 G: 5M:3 K)"},
      {1, 1023, "所有机器(机器数:1,当日总流量:0 G: 0M:0 K)"},
      {1, uint64_t{5} << 40, "所有机器(机器数:1,当日总流量:5120 G: 0M:0 K)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QString::fromStdU16String(MachineRootText(c.machines, c.traffic)), Q(c.text)) << c.traffic;
  }
}

TEST(MachineTreeText, ExportTextIndentsGroupsAndMachinesInTheCodePage) {
  TreeOutline outline;
  outline.root = u"所有机器(机器数:1,当日总流量:0 G: 0M:0 K)";
  // The second group has no machines and still gets its own line in the export.
  outline.groups = {{u"默认组0", {u"192.168.1.10[机器名 a][标记名 ][Mac 00:0C:29:AB:CD:0A]"}}, {u"空组", {}}};
  // Each level adds two spaces, and the last line ends in CR LF like the others.
  EXPECT_EQ(TreeExportText(outline), ToAnsi(u"所有机器(机器数:1,当日总流量:0 G: 0M:0 K)") + "\r\n" + "  " +
                                         ToAnsi(u"默认组0") + "\r\n" + "    " +
                                         ToAnsi(u"192.168.1.10[机器名 a][标记名 ][Mac 00:0C:29:AB:CD:0A]") + "\r\n" +
                                         "  " + ToAnsi(u"空组") + "\r\n");
  EXPECT_EQ(QtNameFilter(u"分组 文件|*.txt||"), u"分组 文件 (*.txt)");
}

TEST(MachineCompare, OrdersByEachModeAndTreatsMissingRecordsAsEqual) {
  CMachineManager store;
  CMachineItem a(&store), b(&store);
  a.m_dwIp = Ip(20);
  b.m_dwIp = Ip(3);
  a.SetMachineName("Beta");
  b.SetMachineName("alpha");
  a.SetMarkName("x");
  b.SetMarkName("Y");
  a.m_nOnline = 0;
  b.m_nOnline = 1;
  // Compared as unsigned numbers, -1 would be the largest value and the sign of the traffic result
  // would flip.
  a.GetOwnRule().m_stats.m_nTraffic = 5;
  b.GetOwnRule().m_stats.m_nTraffic = -1;
  // Case is ignored: by bytes "Beta" (B is 0x42) would come before "alpha" (a is 0x61).
  EXPECT_GT(CMachineCompare(CMachineCompare::kByName)(&a, &b), 0);
  EXPECT_GT(CMachineCompare(CMachineCompare::kByAddress)(&a, &b), 0);
  // The offline machine compares greater, so an ascending sort puts online machines first.
  EXPECT_GT(CMachineCompare(CMachineCompare::kByOnline)(&a, &b), 0);
  EXPECT_GT(CMachineCompare(CMachineCompare::kByTraffic)(&a, &b), 0);  // signed counters
  EXPECT_LT(CMachineCompare(CMachineCompare::kByMark)(&a, &b), 0);
  EXPECT_EQ(CMachineCompare(CMachineCompare::kByOnline)(&a, &a), 0);
  // A mode of 5 gives 0 although the two records differ in each field set above.
  EXPECT_EQ(CMachineCompare(5)(&a, &b), 0);
  EXPECT_EQ(CMachineCompare(CMachineCompare::kByName)(nullptr, &b), 0);
}

}  // namespace
