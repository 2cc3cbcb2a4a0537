/*
 * Fills a CSimData with one of two data sets, and a user manager with the console users. Both sets
 * begin with Restart, since groups are looked up by index and have to exist before they are named,
 * and share FillCommon for the parts that do not depend on machines. The demo set then takes its
 * groups and machines from the kDemoGroups table, while the generated set derives each machine
 * from its running number. The values set here come from tables and counters, not from random
 * numbers, so they repeat from run to run.
 */
#include "sim/DemoData.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>

#include "common/AnsiCodec.h"
#include "common/TextHelpers.h"
#include "sim/SimData.h"

namespace {

// Source texts are UTF-8; the store keeps narrow text in the ANSI code page.
std::string Ansi(std::string_view utf8) { return ToAnsi(FromUtf8(utf8)); }

// The result is in network byte order, so address arithmetic needs ntohl first and htonl after.
// Text that does not parse becomes 0 instead of an error.
uint32_t Ip(const char* dotted) { return ParseIp(dotted).value_or(0); }

// The 1 is 64 bits wide because the masks go past bit 31, up to Bit(49); a plain int could not be
// shifted that far.
constexpr int64_t Bit(int bit) { return int64_t{1} << bit; }

void AddWords(CStringLib& set, std::initializer_list<const char*> words) {
  for (const char* word : words) set.Add(Ansi(word));
}

void SetSlot(CRule& rule, int type, CBandWidthManager::Slot slot) { rule.GetBandWidth().GetSlot(type) = slot; }

// Replaces the option of the category but adds to its words, so a second call for the same
// category keeps the words of the first.
void SetFilter(CRule& rule, int category, uint8_t option, std::initializer_list<const char*> words) {
  auto& item = rule.GetContentFilters()->GetCategory(category);
  item.m_byOption = option;
  AddWords(item.words, words);
}

// ForLibType has to return a set for each type from 1 to 10, because the result is dereferenced
// unchecked.
void FillLibraries(CWordLibraries& libraries) {
  AddWords(*libraries.ForLibType(1), {"赌博", "暴力", "色情", "反动"});
  AddWords(*libraries.ForLibType(2), {"zhaopin.com", "51job.com", "chinahr.com"});
  AddWords(*libraries.ForLibType(3), {"sina.com.cn", "sohu.com", "163.com", "qq.com"});
  AddWords(*libraries.ForLibType(4), {"baidu.com", "google.cn", "sogou.com"});
  AddWords(*libraries.ForLibType(5), {"youku.com", "tudou.com", "ku6.com"});
  AddWords(*libraries.ForLibType(6), {"ourgame.com", "17173.com", "qqgame.qq.com"});
  AddWords(*libraries.ForLibType(7), {"eastmoney.com", "hexun.com", "stockstar.com"});
  AddWords(*libraries.ForLibType(8), {"chat.qq.com", "webqq.qq.com", "chat.sina.com.cn"});
  AddWords(*libraries.ForLibType(9), {"example.com", "example.org"});
  AddWords(*libraries.ForLibType(10), {"翻墙", "代理服务器", "破解"});
}

void FillSettings(CSettingsMgr& settings) {
  auto& general = settings.m_General;
  general.bAutoRun = 1;
  general.DiskSpaceWarning = 1;
  general.DiskSpaceSize = 1024;
  general.LogSaveData = 90;
  general.Path = u"C:\\Program Files\\ZAVODE";
  general.ArrayPath = u"C:\\Program Files\\ZAVODE\\Array";
  general.RulePath = u"C:\\Program Files\\ZAVODE\\Rule";
  general.LogPath = u"D:\\ZAVODE\\LogPath";
  general.DebugPath = u"C:\\Program Files\\ZAVODE\\Debug";
  general.PluginsPath = u"C:\\Program Files\\ZAVODE\\Plugins";
  general.LibPath = u"D:\\ZAVODE\\LibPath";
  general.strEMailWarn = u"admin@example.com";
  general.bControlAll = 1;

  auto& update = settings.m_LiveUpdate;
  update.nRunCount = 12;
  update.AutoUpdate = 1;
  update.AutoCheckTime = 24;
  update.NewStartUpTime = u"2006-02-28 10:27:26";
  update.NewUpdataDate = u"2006-02-20";

  auto& network = settings.m_Network;
  network.nBufferSize = 4096;
  network.bMirror = 1;
  network.nProxyPort = 8080;
  network.bSuccessFul = 1;
  network.strCapIP = u"192.168.1.3";
  network.strComIP = u"192.168.1.2";
  network.strGateIP = u"192.168.1.1";
  network.strInGateIP = u"192.168.1.1";
  network.strProxyIP = u"192.168.1.5";
  network.strAllNetMask = u"255.255.255.0";
  settings.m_SubNets.Add("192.168.1.0:255.255.255.0");
  settings.m_SubNets.Add("192.168.2.0:255.255.255.0");

  // Each text starts with an address; the two are those of strComIP and strCapIP above, so they
  // change together.
  settings.m_AdapterList = {"192.168.1.2 Intel(R) PRO/1000 MT Network Connection",
                            "192.168.1.3 Realtek RTL8139 Family PCI Fast Ethernet NIC"};
  // 64 bits wide, as 500 * kGiB is 536870912000.
  constexpr uint64_t kGiB = uint64_t{1} << 30;
  CLogicDriverInfo system;
  system.m_Name = u"C:\\";
  system.m_strDiskCrp = u"系统盘";
  system.m_sLogPath = u"C:\\ZAVODE\\LogPath";
  system.m_sLibPath = u"C:\\ZAVODE\\LibPath";
  system.m_u64TotoalSpaceSize = 80 * kGiB;
  system.m_u64FreeSpaceSize = 35 * kGiB;
  CLogicDriverInfo store = system;
  store.m_Name = u"D:\\";
  store.m_strDiskCrp = u"数据盘";
  // This path and the next repeat general.LogPath and general.LibPath, which makes D: the drive
  // that the settings point to.
  store.m_sLogPath = u"D:\\ZAVODE\\LogPath";
  store.m_sLibPath = u"D:\\ZAVODE\\LibPath";
  store.m_u64TotoalSpaceSize = 500 * kGiB;
  store.m_u64FreeSpaceSize = 412 * kGiB;
  settings.m_Drives.m_Drives = {system, store};
}

void FillPorts(CPortDefine& ports) {
  ports.m_ip = Ip("192.168.1.2");
  for (int port = 6881; port <= 6889; ++port) ports.m_BTTCP.Add(port);
  ports.m_BTUDP.Add(6881);
  ports.m_BTUDP.Add(6882);
  ports.m_ED.Add(4661);
  ports.m_ED.Add(4662);
  ports.m_GT.Add(6346);
  ports.m_GT.Add(6347);
}

void FillAccounts(CAccountManager& accounts) {
  accounts.SetAccount(u"user01", u"pw0001", u"张伟的上网帐号");
  accounts.SetAccount(u"user02", u"pw0002", u"王芳的上网帐号");
  accounts.SetAccount(u"guest", u"guest123", u"访客");
  // The same two addresses, the gateway and strComIP of the settings, are also put in the
  // never-blocked list by FillCommon.
  accounts.ExemptAddresses().Add(Ip("192.168.1.1"));
  accounts.ExemptAddresses().Add(Ip("192.168.1.2"));
}

void FillGlobalRule(CPolicyStore& store) {
  CRule& global = *store.GetGlobalRule();
  global.m_nSwitchMask = Bit(1) | Bit(12) | Bit(31);
  global.m_nBackupMask = CRule::kMachineBackupMask;
  // The slot is filled by position, so the nine values have to follow the order of its members.
  SetSlot(global, 0, {1, 1, 500, 2000, 1, 480, 500, 2000, 9});
  SetFilter(global, 0, 8, {"10000", "12345678"});
  SetFilter(global, 5, 9, {"赌博", "彩票"});

  auto work = std::make_unique<CAdvRule>(&store);
  work->m_strName = Ansi("上班时间");
  // Only the start minute and the end, 17:30, are set here; the start hour and the weekdays keep
  // what CAdvRule starts with.
  work->m_nTimeEnable = 1;
  work->m_nStartMinute = 30;
  work->m_nEndHour = 17;
  work->m_nEndMinute = 30;
  work->m_tcpRule.m_nCtrlType = 2;
  work->m_tcpRule.ranges.Add(6881, 6889);
  work->m_tcpRule.ports.Add(4662);
  work->m_nAS = Bit(6) | Bit(42);
  work->m_keyRule.m_nCtrlType = 2;
  AddWords(work->m_keyRule.block, {"股票", "游戏"});
  work->m_fileDown.m_nCtrlType = 2;
  work->m_fileDown.m_nFileSize = 10240;
  AddWords(work->m_fileDown.block, {"exe", "rar"});
  work->m_sendMail.rBox.m_nCtrlType = 2;
  AddWords(work->m_sendMail.rBox.block, {"competitor.com"});
  // The move hands the rule to the list and leaves work null, so every setting has to be made
  // before this line.
  global.GetAdvRules()->Add(std::move(work));

  auto lunch = std::make_unique<CAdvRule>(&store);
  lunch->m_strName = Ansi("午休时间");
  lunch->m_nTimeEnable = 1;
  // 127 is 1 + 2 + 4 + 8 + 16 + 32 + 64, the seven low bits. The minutes, unlike in the rule
  // above, are left as CAdvRule starts them.
  lunch->m_nWeekdays = 127;
  lunch->m_nStartHour = 12;
  lunch->m_nEndHour = 13;
  global.GetAdvRules()->Add(std::move(lunch));
}

// Marks a group as used and names it. The group must already exist, since the lookup is
// dereferenced unchecked; both callers run Restart first. The returned reference allows further
// settings.
CMachineGroup& UseGroup(CMachineManager& store, int32_t index, std::string_view utf8Name) {
  CMachineGroup& group = *store.GetGroupRule(index);
  group.m_nUsed = 1;
  group.SetName(Ansi(utf8Name));
  return group;
}

void FillCommon(CSimData& data) {
  FillLibraries(data.Store().GetWordLibraries());
  FillSettings(data.Settings());
  FillPorts(data.Ports());
  FillAccounts(data.Accounts());
  data.Store().GetNeverBlocked().Add(Ip("192.168.1.1"));
  data.Store().GetNeverBlocked().Add(Ip("192.168.1.2"));
  data.Store().GetIdleRanges().Add(Ip("192.168.1.200"), Ip("192.168.1.220"));
  data.Store().GetIdleRanges().Add(Ip("192.168.2.240"), Ip("192.168.2.250"));
  FillGlobalRule(data.Store());
}

// Has to run before UseGroup or AddMachine, which rely on the default groups created here.
void Restart(CSimData& data) {
  data.Store().RemoveAllMachines();
  data.Store().CreateDefaultGroups();
}

struct DemoGroup {
  int32_t index;
  const char* name;
  const char* firstIp;
  int machines;
  const char* prefix;
};

constexpr DemoGroup kDemoGroups[] = {
    {0, "默认组0", "192.168.1.20", 6, "PC-NEW"}, {1, "财务部", "192.168.1.30", 6, "CW-PC"},
    {2, "销售部", "192.168.1.40", 8, "XS-PC"},   {3, "研发部", "192.168.1.50", 10, "YF-PC"},
    {4, "行政部", "192.168.1.70", 4, "XZ-PC"},   {5, "访客区", "192.168.2.100", 4, "GUEST"},
};

constexpr const char* kMarks[] = {"张伟", "王芳", "李娜", "刘洋", "陈静", "杨磊", "赵敏", "黄勇", "周杰", "吴霞"};

// Puts all groups of the table in use, then gives groups 1, 2, 3 and 5 masks and rules of their
// own; 0 and 4 get a name only. The literal indexes below refer to the index column of kDemoGroups
// and have to follow it.
void FillDemoGroups(CMachineManager& store) {
  for (const auto& demo : kDemoGroups) UseGroup(store, demo.index, demo.name);

  CMachineGroup& finance = *store.GetGroupRule(1);
  finance.m_nSwitchMask = Bit(20) | Bit(48) | Bit(6);
  SetFilter(finance, 7, 8, {"工资", "报表"});
  auto financeRule = std::make_unique<CAdvRule>(&store);
  financeRule->m_strName = Ansi("财务专用");
  financeRule->m_ipRule.m_nCtrlType = 1;
  financeRule->m_ipRule.addresses.Add(Ip("192.168.1.2"));
  financeRule->m_ipRule.ranges.Add(Ip("10.0.0.1"), Ip("10.0.0.254"));
  financeRule->m_nAS = Bit(20);
  finance.GetAdvRules()->Add(std::move(financeRule));

  CMachineGroup& sales = *store.GetGroupRule(2);
  sales.m_nSwitchMask = Bit(12);
  SetSlot(sales, 5, {1, 1, 200, 1000, 1, 600, 200, 1000, 8});

  CMachineGroup& development = *store.GetGroupRule(3);
  development.m_nSwitchMask = Bit(28);
  auto outside = std::make_unique<CAdvRule>(&store);
  outside->m_strName = Ansi("研发外网");
  outside->m_udpRule.m_nCtrlType = 2;
  outside->m_udpRule.ports.Add(4000);
  outside->m_recvMail.sBox.m_nCtrlType = 2;
  AddWords(outside->m_recvMail.sBox.block, {"spam.example.com"});
  development.GetAdvRules()->Add(std::move(outside));
  SetFilter(development, 1, 9, {"source code"});

  CMachineGroup& guests = *store.GetGroupRule(5);
  guests.m_nSwitchMask = Bit(19) | Bit(12) | Bit(49);
}

void FillDemoMachines(CSimData& data) {
  // Runs on across the groups, so marks, online states and statistics vary over the whole set and
  // do not start again in each group.
  int serial = 0;
  for (const auto& demo : kDemoGroups) {
    // Host byte order, so that adding i steps the last part of the address; in network order it
    // could change the first part.
    const uint32_t first = ntohl(Ip(demo.firstIp));
    for (int i = 0; i < demo.machines; ++i, ++serial) {
      const uint32_t host = first + static_cast<uint32_t>(i);
      const uint8_t mac[6] = {0x00,
                              0x1E,
                              0x4F,
                              static_cast<uint8_t>(demo.index),
                              static_cast<uint8_t>(i),
                              static_cast<uint8_t>(host & 0xFF)};
      char name[24];
      std::snprintf(name, sizeof name, "%s%02d", demo.prefix, i + 1);
      // Machines of group 0 have no mark but still count in serial, so the first machine of group
      // 1 has serial 6 and takes kMarks[6]. After ten marks the list starts again.
      const char* mark = demo.index == 0 ? "" : kMarks[serial % std::size(kMarks)];
      CMachineItem* machine = data.AddMachine(htonl(host), mac, name, Ansi(mark), demo.index);
      // Every fourth machine is offline: serials 3, 7, 11 and so on.
      machine->m_nOnline = serial % 4 == 3 ? 0 : 1;
      CRule& own = machine->GetOwnRule();
      // 1.5 MiB for each step of serial; the last machine, serial 37, has 38 * 1572864 = 59768832.
      // The online time below cycles from 20 to 180 minutes, in milliseconds.
      own.m_stats.m_nTraffic = int64_t{1536} * 1024 * (serial + 1);
      own.m_stats.m_nOnlineTime = int64_t{20} * 60 * 1000 * (serial % 9 + 1);
      own.m_stats.m_nClickCount = 13 * (serial + 1);
    }
  }
  // A few machines with rules of their own.
  if (CMachineItem* boss = data.FindActiveByIp(Ip("192.168.1.32"))) {
    // These lookups depend on the addresses in kDemoGroups: .32 is the third machine of group 1,
    // .103 the last of group 5 and .25 the last of group 0. If the table changes and one is not
    // found, its setting is skipped.
    boss->GetOwnRule().m_nSwitchMask = Bit(14);
    SetSlot(boss->GetOwnRule(), 0, {1, 1, 1000, 4000, 0, 300, 100, 300, 8});
  }
  if (CMachineItem* guest = data.FindActiveByIp(Ip("192.168.2.103"))) guest->GetOwnRule().m_nSwitchMask = Bit(0);
  if (CMachineItem* fresh = data.FindActiveByIp(Ip("192.168.1.25"))) fresh->m_dwBoundIp = Ip("192.168.1.26");
}

}  // namespace

// Replaces all users by those of kBuiltInUsers. Each password is stored as its digest, and the
// user with id 0 gets the super admin's log mask. The highest id, 2 with the present table, is
// kept in m_nUserId.
void AddBuiltInUsers(CUserManager& users) {
  users.RemoveAll();
  int32_t last = -1;
  for (const auto& user : kBuiltInUsers) {
    auto record = std::make_unique<CPurViewManager>();
    record->SetUserName(user.name);
    record->SetPassword(PasswordDigest(user.password));
    record->m_nUserId = user.id;
    record->m_nOPGid = user.group;
    record->m_bReadLog = user.readLog;
    record->m_bSetRule = user.setRule;
    record->m_nReadLogPurview = user.id == 0 ? CUserManager::kSuperAdminLogMask : 0x0007FCFF07FFFFCF;
    users.AddOrReplace(std::move(record));
    last = std::max(last, user.id);
  }
  users.m_nUserId = last;
}

void FillDemoData(CSimData& data) {
  Restart(data);
  FillCommon(data);
  // Groups come before machines, because the machines are added by group index.
  FillDemoGroups(data.Store());
  FillDemoMachines(data);
}

void FillGeneratedData(CSimData& data, int machines) {
  Restart(data);
  FillCommon(data);
  machines = std::max(0, machines);
  // Rounds up to one group per 100 machines: 250 machines give 3 groups, and 0 machines still give
  // 1.
  const int groups = std::clamp((machines + 99) / 100, 1, CSimData::kListedGroups);
  // Starts at 1, so group 0 stays as Restart created it.
  for (int index = 1; index < groups; ++index) {
    char name[32];
    std::snprintf(name, sizeof name, "部门%02d", index);
    UseGroup(data.Store(), index, name);
  }
  for (int k = 0; k < machines; ++k) {
    // 10.0.1.1 upwards, 250 addresses to a /24.
    const uint32_t host = 0x0A000000u + static_cast<uint32_t>(k / 250 + 1) * 256u + static_cast<uint32_t>(k % 250 + 1);
    // All four bytes of k go in, so no two machines share an address. The 0x02 in front marks it
    // as locally administered, apart from those assigned to makers.
    const uint8_t mac[6] = {0x02,
                            0x00,
                            static_cast<uint8_t>(k >> 24),
                            static_cast<uint8_t>(k >> 16),
                            static_cast<uint8_t>(k >> 8),
                            static_cast<uint8_t>(k)};
    char name[24];
    std::snprintf(name, sizeof name, "PC%05d", k + 1);
    char mark[24] = "";
    // Every tenth machine gets a mark; the others keep the empty text.
    if (k % 10 == 0) std::snprintf(mark, sizeof mark, "%s%d", Ansi("员工").c_str(), k + 1);
    // k % groups deals the machines out in turn, so group sizes differ by at most one.
    CMachineItem* machine = data.AddMachine(htonl(host), mac, name, mark, k % groups);
    machine->m_nOnline = k % 3 == 0 ? 0 : 1;
    machine->GetOwnRule().m_stats.m_nTraffic = int64_t{4096} * (k % 1000 + 1);
  }
}
