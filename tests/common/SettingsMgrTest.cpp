// The server's settings: each section's XML round trip, the subnets, the group and adapter lists.
#include "common/SettingsMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/AnsiCodec.h"
#include "common/XMLparse/XmlElement.h"
#include "tests/support/XmlSame.h"

namespace {

using xmltest::Child;
using xmltest::Parse;
using xmltest::SameXml;

// All twenty attributes of the general section, spelled as the reader and writer match them; a
// corrected spelling here would no longer be found. DiskSpaceSize and bAccountManager lie above
// 2147483647, so reading them as signed numbers would show.
const char16_t kGeneral[] =
    u"<Gernel bEMailWarn=\"1\" bAutoRun=\"1\" Debug=\"0\" DiskSpaceWarning=\"1\" DiskSpaceSize=\"4294967295\" "
    u"LogSaveData=\"30\" Path=\"C:\\Lanwarden\\\" ArrayPath=\"C:\\Lanwarden\\Array\\\" "
    u"RulePath=\"C:\\Lanwarden\\Rule\\\" LogPath=\"D:\\Logs\\\" DebugPath=\"C:\\Lanwarden\\Debug\\\" "
    u"PluginsPath=\"C:\\Lanwarden\\Plugins\\\" LibPath=\"C:\\Lanwarden\\Lib\\\" strExportLibPath=\"E:\\导出\\\" "
    u"strIxPortLibPath=\"E:\\in\\\" strEMailWarn=\"admin@example.com\" bControlAll=\"1\" bSecurityCheck=\"0\" "
    u"bForbidenRomoteManager=\"1\" bAccountManager=\"3000000000\"/>";

// The network section with each attribute set to something other than zero or empty, so a field
// that is lost on the way cannot pass as a default.
const char16_t kNetwork[] =
    u"<NetWorkSetting nBufferSize=\"4096\" nWorkMode=\"2\" bMirror=\"1\" nProxyPort=\"8080\" bHaveProxy=\"1\" "
    u"bSuccessFul=\"1\" bNeedSubNetCap=\"1\" bNetWorkMode=\"1\" bStopCap=\"-1\" strCapIP=\"eth0 192.168.0.2\" "
    u"strComIP=\"192.168.0.3\" strGateIP=\"192.168.0.1\" strInGateIP=\"192.168.1.1\" strProxyIP=\"10.0.0.8\" "
    u"strAllNetMask=\"255.255.0.0\"><CStringLib V=\"192.168.0.0:255.255.255.0\"/></NetWorkSetting>";

// Wraps sections in the root element that FromXml asks for; a bare section is refused, as
// WrongTagChangesNothing shows.
std::unique_ptr<CXmlElement> Settings(std::u16string children) {
  return Parse(u"<CSettingsMgr>" + children + u"</CSettingsMgr>");
}

// The entries come in the order GetAll gives them. The lists compared in these tests hold one
// entry, so no sorting is needed; a test with more would depend on that order.
std::vector<std::string> Entries(const CStringLib& set) {
  std::vector<std::string> list;
  set.GetAll(list);
  return list;
}

TEST(SettingsMgr, FreshObjectIsEmpty) {
  CSettingsMgr settings;
  EXPECT_EQ(settings.m_General.DiskSpaceSize, 0u);
  EXPECT_EQ(settings.m_General.Path, u"");
  EXPECT_EQ(settings.m_Network.bStopCap, 0);
  EXPECT_EQ(settings.m_Network.strComIP, u"");
  EXPECT_EQ(settings.m_LiveUpdate.AutoCheckTime, 0);
  EXPECT_EQ(settings.m_SubNets.Count(), 0u);
  EXPECT_TRUE(settings.m_GroupList.empty());
  EXPECT_TRUE(settings.m_AdapterList.empty());
  EXPECT_EQ(settings.m_Drives.GetCount(), 0u);
  const auto general = settings.GeneralToXml();
  ASSERT_NE(general, nullptr);
  // The writer puts out all twenty attributes even when nothing was set, with numbers as "0"
  // instead of leaving them out.
  EXPECT_EQ(general->Attributes().size(), 20u);
  EXPECT_EQ(general->GetAttribute(u"bAutoRun"), u"0");
}

TEST(SettingsMgr, GeneralSectionRoundTripKeepsTheServerFolders) {
  // Parsed without the CSettingsMgr root, because GeneralToXml returns the bare section and the
  // two must be comparable at the end.
  const auto fixture = Parse(kGeneral);
  CSettingsMgr settings;
  ASSERT_TRUE(settings.FromXml(Settings(kGeneral).get()));
  const auto& g = settings.m_General;
  EXPECT_EQ(g.bEMailWarn, 1u);
  EXPECT_EQ(g.DiskSpaceSize, 4294967295u);  // "%u" values use the whole unsigned range
  EXPECT_EQ(g.LogSaveData, 30u);
  EXPECT_EQ(g.bAccountManager, 3000000000u);
  EXPECT_EQ(g.Path, u"C:\\Lanwarden\\");
  EXPECT_EQ(g.ArrayPath, u"C:\\Lanwarden\\Array\\");
  EXPECT_EQ(g.RulePath, u"C:\\Lanwarden\\Rule\\");
  EXPECT_EQ(g.DebugPath, u"C:\\Lanwarden\\Debug\\");
  EXPECT_EQ(g.PluginsPath, u"C:\\Lanwarden\\Plugins\\");
  EXPECT_EQ(g.LibPath, u"C:\\Lanwarden\\Lib\\");
  EXPECT_EQ(g.LogPath, u"D:\\Logs\\");
  EXPECT_EQ(g.strExportLibPath, u"E:\\导出\\");
  EXPECT_EQ(g.strEMailWarn, u"admin@example.com");
  EXPECT_EQ(g.bForbidenRomoteManager, 1u);
  // Saving sends every attribute back as read: no folder of the server is blanked.
  EXPECT_TRUE(SameXml(fixture.get(), settings.GeneralToXml().get()));
}

TEST(SettingsMgr, NetworkSectionRoundTrip) {
  const auto fixture = Parse(kNetwork);
  CSettingsMgr settings;
  ASSERT_TRUE(settings.FromXml(Settings(kNetwork).get()));
  const auto& n = settings.m_Network;
  EXPECT_EQ(n.nBufferSize, 4096u);
  EXPECT_EQ(n.nWorkMode, 2u);
  EXPECT_EQ(n.bNetWorkMode, 1u);
  EXPECT_EQ(n.bStopCap, -1);  // the one signed value
  EXPECT_EQ(n.strCapIP, u"eth0 192.168.0.2");
  EXPECT_EQ(n.strAllNetMask, u"255.255.0.0");
  EXPECT_EQ(Entries(settings.m_SubNets), std::vector<std::string>{"192.168.0.0:255.255.255.0"});
  // The subnets are held in m_SubNets, outside m_Network, so NetworkToXml has to gather both. The
  // comparison fails if the CStringLib child is left out.
  EXPECT_TRUE(SameXml(fixture.get(), settings.NetworkToXml().get()));
}

// Reads a full general section first and a sparse one second. A value absent from the second must
// become zero or empty instead of surviving from the first, so a caller cannot use a partial
// element to change single values.
TEST(SettingsMgr, MissingAttributesReadAsZero) {
  CSettingsMgr settings;
  ASSERT_TRUE(settings.FromXml(Settings(kGeneral).get()));
  // Set to something other than zero, so that the 0 expected below has to come from the read.
  settings.m_LiveUpdate.AutoUpdate = 5;
  ASSERT_TRUE(
      settings.FromXml(Settings(u"<Gernel bEMailWarn=\"1\"/><NetWorkSetting/><LiveUpdata nRunCount=\"4\"/>").get()));
  EXPECT_EQ(settings.m_General.bEMailWarn, 1u);
  for (uint32_t value : {settings.m_General.bAutoRun, settings.m_General.Debug, settings.m_General.DiskSpaceWarning,
                         settings.m_General.DiskSpaceSize})
    EXPECT_EQ(value, 0u);
  EXPECT_EQ(settings.m_General.LogPath, u"");
  EXPECT_EQ(settings.m_LiveUpdate.nRunCount, 4);
  EXPECT_EQ(settings.m_LiveUpdate.AutoUpdate, 0);
}

// The lower-case tag is accepted for the update section. AutoCheckTime is signed and keeps its
// -60, while the two dates are stored as plain text without being interpreted.
TEST(SettingsMgr, UpdateSection) {
  CSettingsMgr settings;
  ASSERT_TRUE(settings.FromXml(
      Settings(u"<liveupdata nRunCount=\"3\" AutoUpdate=\"1\" AutoCheckTime=\"-60\" NewStartUpTime=\"2024-01-02\" "
               u"NewUpdataDate=\"2024-01-01\"/>")
          .get()));
  EXPECT_EQ(settings.m_LiveUpdate.nRunCount, 3);
  EXPECT_EQ(settings.m_LiveUpdate.AutoUpdate, 1);
  EXPECT_EQ(settings.m_LiveUpdate.AutoCheckTime, -60);
  EXPECT_EQ(settings.m_LiveUpdate.NewStartUpTime, u"2024-01-02");
  EXPECT_EQ(settings.m_LiveUpdate.NewUpdataDate, u"2024-01-01");
}

TEST(SettingsMgr, SubnetsComeFromTheFirstListOnly) {
  CSettingsMgr settings;
  settings.m_SubNets.Add("kept:255.0.0.0");
  // Without a CStringLib child the set keeps its entries, unlike the attributes, which fall back
  // to zero when they are missing.
  settings.NetworkFromXml(Parse(u"<NetWorkSetting/>").get());
  EXPECT_EQ(Entries(settings.m_SubNets), std::vector<std::string>{"kept:255.0.0.0"});
  settings.NetworkFromXml(
      Parse(u"<NetWorkSetting><CStringLib V=\"10.0.0.0:255.0.0.0\"/><CStringLib V=\"172.16.0.0:255.240.0.0\"/>"
            u"</NetWorkSetting>")
          .get());
  // The first list replaces what was there: the "kept" entry is gone. The second list is not
  // merged in.
  EXPECT_EQ(Entries(settings.m_SubNets), std::vector<std::string>{"10.0.0.0:255.0.0.0"});
}

// Children with another tag, such as Other, are passed over, and the remaining lines keep their
// order. Group and adapter lines are stored as whole ANSI strings.
TEST(SettingsMgr, GroupAndAdapterLists) {
  CSettingsMgr settings;
  ASSERT_TRUE(settings.FromXml(
      Settings(u"<ALLGroup><Group gname=\"-1 [] All Group\"/><Group gname=\"0 [] 财务\"/><Other gname=\"x\"/>"
               u"<Group gname=\"1 [] 组\u0E01\"/></ALLGroup>"
               u"<AdaptList><Adapt AInfo=\"eth0 192.168.0.2\"/><Adapt AInfo=\"eth1 10.0.0.2\"/></AdaptList>")
          .get()));
  // The Thai letter in the last group has no place in the ANSI code page and becomes a single "?";
  // the characters before it are kept.
  EXPECT_EQ(settings.m_GroupList,
            (std::vector<std::string>{"-1 [] All Group", ToAnsi(u"0 [] 财务"), ToAnsi(u"1 [] 组") + "?"}));
  EXPECT_EQ(settings.m_AdapterList, (std::vector<std::string>{"eth0 192.168.0.2", "eth1 10.0.0.2"}));

  // An empty group list gets the all-groups line; no group list leaves what ClearLists left.
  settings.ClearLists();
  ASSERT_TRUE(settings.FromXml(Settings(u"<ALLGroup/>").get()));
  // Because ClearLists ran first, this line must have been added by the read and cannot be left
  // over from the three groups above.
  EXPECT_EQ(settings.m_GroupList, std::vector<std::string>{CSettingsMgr::kAllGroupLine});
  settings.ClearLists();
  ASSERT_TRUE(settings.FromXml(Settings(u"<Gernel/>").get()));
  EXPECT_TRUE(settings.m_GroupList.empty());

  // Each section reader checks its own tag, so a list handed to the wrong reader is refused
  // instead of being read as empty.
  EXPECT_FALSE(settings.GroupsFromXml(Parse(u"<AdaptList/>").get()));
  EXPECT_FALSE(settings.AdaptersFromXml(Parse(u"<ALLGroup/>").get()));
  // SetGroupList takes finished lines, already in the form that the gname attribute carries.
  settings.SetGroupList({"-1 [] All Group", "0 [] a"});
  EXPECT_EQ(settings.m_GroupList.size(), 2u);
}

// The root must be CSettingsMgr. A Gernel element is a valid section but not a valid root, and a
// null element is refused in the same way.
TEST(SettingsMgr, WrongTagChangesNothing) {
  CSettingsMgr settings;
  settings.m_General.LogSaveData = 7;
  EXPECT_FALSE(settings.FromXml(Parse(u"<Gernel LogSaveData=\"1\"/>").get()));
  EXPECT_FALSE(settings.FromXml(nullptr));
  EXPECT_EQ(settings.m_General.LogSaveData, 7u);
}

TEST(LogicDriverInfo, DrivesWithAndWithoutFreeSpace) {
  CSettingsMgr settings;
  ASSERT_TRUE(settings.FromXml(
      Settings(u"<CLogicDriverInfoMgr>"
               u"<CLogicDriverInfo m_Name=\"C:\\\" m_strDiskCrp=\"System\" m_u64TotoalSpaceSize=\"107374182400\" "
               u"m_u64FreeSpaceSize=\"21474836480\" m_sLogPath=\"C:\\Logs\\\" m_sLibPath=\"C:\\Lib\\\"/>"
               u"<NotADrive m_Name=\"X:\\\"/>"
               u"<cLogicDriverInfo m_Name=\"D:\\\" m_u64TotoalSpaceSize=\"18446744073709551615\"/>"
               u"</CLogicDriverInfoMgr>")
          .get()));
  const auto& drives = settings.m_Drives.m_Drives;
  // The NotADrive child is skipped and the odd-cased cLogicDriverInfo is accepted, which gives
  // two. The assert also guards the indexing below.
  ASSERT_EQ(drives.size(), 2u);
  EXPECT_EQ(drives[0].m_Name, u"C:\\");
  EXPECT_EQ(drives[0].m_strDiskCrp, u"System");
  EXPECT_EQ(drives[0].m_u64TotoalSpaceSize, 107374182400u);
  EXPECT_EQ(drives[0].m_u64FreeSpaceSize, std::optional<uint64_t>(21474836480u));
  EXPECT_EQ(drives[0].m_sLogPath, u"C:\\Logs\\");
  EXPECT_EQ(drives[0].m_sLibPath, u"C:\\Lib\\");
  // The largest unsigned 64-bit value, so neither a signed nor a 32-bit conversion could pass.
  EXPECT_EQ(drives[1].m_u64TotoalSpaceSize, 18446744073709551615u);
  EXPECT_FALSE(drives[1].m_u64FreeSpaceSize.has_value());  // unknown, never the total

  // A second list adds to the first; ClearLists empties it.
  ASSERT_TRUE(
      settings.m_Drives.FromXml(Parse(u"<CLogicDriverInfoMgr><CLogicDriverInfo/></CLogicDriverInfoMgr>").get()));
  // An element without attributes still counts as a drive: 2 + 1 = 3. Whoever rereads the list has
  // to call ClearLists first or the drives add up.
  EXPECT_EQ(settings.m_Drives.GetCount(), 3u);
  settings.ClearLists();
  EXPECT_EQ(settings.m_Drives.GetCount(), 0u);
}

// Free space is optional, so a reread must reset it as well as fill it. An empty attribute counts
// as unknown, not as 0; otherwise the 5 of the first read or a full disk would be reported.
TEST(LogicDriverInfo, RereadForgetsTheOldFreeSpace) {
  CLogicDriverInfo drive;
  ASSERT_TRUE(drive.FromXml(Parse(u"<CLogicDriverInfo m_u64FreeSpaceSize=\"5\" m_Name=\"E:\\\"/>").get()));
  EXPECT_EQ(drive.m_u64FreeSpaceSize, std::optional<uint64_t>(5));
  EXPECT_FALSE(drive.FromXml(Parse(u"<CLogicDriverInfoMgr/>").get()));
  EXPECT_EQ(drive.m_Name, u"E:\\");
  ASSERT_TRUE(drive.FromXml(Parse(u"<CLogicDriverInfo m_u64FreeSpaceSize=\"\"/>").get()));
  EXPECT_FALSE(drive.m_u64FreeSpaceSize.has_value());
  EXPECT_EQ(drive.m_Name, u"");
}

}  // namespace
