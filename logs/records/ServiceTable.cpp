#include "logs/records/ServiceTable.h"

#include <algorithm>
#include <array>

namespace {

constexpr uint64_t Bit(int bit) { return uint64_t{1} << bit; }

// Sorted by code. 86 codes have a name (83 different ones); 9, 99, 146, 147, 175 and 333 have none.
constexpr ServiceEntry kServices[] = {
    {9, u"", Bit(0) | Bit(32), kNoAlarmBit},
    {10, u"浏览网页", Bit(0) | Bit(32), kNoAlarmBit},
    {11, u"浏览结果", Bit(0) | Bit(32), kNoAlarmBit},
    {20, u"论坛/博客", Bit(1) | Bit(42), kNoAlarmBit},
    {30, u"QQ 使用HTTP隧道", Bit(6), kNoAlarmBit},
    {32, u"Skype", Bit(22), kNoAlarmBit},
    {40, u"telnet", Bit(16), kNoAlarmBit},
    {50, u"QQ 聊天室", Bit(6), kNoAlarmBit},
    {60, u"Web 发邮件", Bit(4) | Bit(35) | Bit(50), kNoAlarmBit},
    {70, u"Web 收邮件", Bit(5) | Bit(36), kNoAlarmBit},
    {80, u"Http UpLoad", Bit(17) | Bit(33), kNoAlarmBit},
    {90, u"Http DownLoad", Bit(18) | Bit(34), kNoAlarmBit},
    {92, u"GnuTella协议p2p工具,Shareaza,op", Bit(20), kNoAlarmBit},
    {93, u"eDonkey(eMule)协议p2p工具,电驴,电骡", Bit(20), kNoAlarmBit},
    {94, u"迅雷", Bit(20), kNoAlarmBit},
    {95, u"Popo/pp点点通", Bit(20), kNoAlarmBit},
    {97, u"卡盟", Bit(20), kNoAlarmBit},
    {98, u"酷狗", Bit(20), kNoAlarmBit},
    {99, u"", Bit(20), kNoAlarmBit},
    {100, u"QQ", Bit(6), kNoAlarmBit},
    {101, u"百宝", Bit(20), kNoAlarmBit},
    {110, u"QQ 使用HTTP安全隧道", Bit(6), kNoAlarmBit},
    {120, u"SMTP 发邮件", Bit(4) | Bit(48), kNoAlarmBit},
    {121, u"SMTP 发邮件", Bit(4) | Bit(48), kNoAlarmBit},
    {130, u"POP收邮件", Bit(5) | Bit(49), kNoAlarmBit},
    {131, u"POP收邮件", Bit(5) | Bit(49), kNoAlarmBit},
    {140, u"MSN", Bit(7), kNoAlarmBit},
    {142, u"MSN 外发文件", Bit(7) | Bit(39), kNoAlarmBit},
    {143, u"MSN 接收文件", Bit(7) | Bit(43), kNoAlarmBit},
    {146, u"", Bit(7) | Bit(39), kNoAlarmBit},
    {147, u"", Bit(7) | Bit(43), kNoAlarmBit},
    {150, u"ICQ/AIM", Bit(8), kNoAlarmBit},
    {151, u"Gtalk", Bit(24), kNoAlarmBit},
    {152, u"淘宝旺旺", Bit(26), kNoAlarmBit},
    {153, u"贸易通", Bit(25), kNoAlarmBit},
    {160, u"YAHOO通", Bit(9), kNoAlarmBit},
    {161, u"SohuQ", 0, kNoAlarmBit},
    {170, u"QQ", Bit(6), kNoAlarmBit},
    {171, u"Popo", Bit(23), kNoAlarmBit},
    {172, u"新浪UC", Bit(21), kNoAlarmBit},
    {173, u"QQ 外发文件", Bit(6) | Bit(44), kNoAlarmBit},
    {174, u"QQ 收文件", Bit(6) | Bit(45), kNoAlarmBit},
    {175, u"", Bit(0) | Bit(32), kNoAlarmBit},
    {176, u"其它发送文件", Bit(19) | Bit(46), kNoAlarmBit},
    {177, u"其它接收文件", Bit(19) | Bit(47), kNoAlarmBit},
    {180, u"Ftp UpLoad", Bit(2) | Bit(37), kNoAlarmBit},
    {190, u"Ftp DownLoad", Bit(3) | Bit(38), kNoAlarmBit},
    {193, u"Ftp Command", Bit(2) | Bit(3) | Bit(37) | Bit(38), kNoAlarmBit},
    {200, u"报警", Bit(11), kAlarmAlways},
    {201, u"报警:服务端磁盘空间不足", 0, 3},
    {205, u"报警:修改IP", 0, 0},
    {206, u"报警:修改机器名", 0, 1},
    {210, u"报警:系统非法使用被禁止的工具如QQ,BT,POCO,Skype", 0, 2},
    {211, u"报警:安全检测", 0, 13},
    {228, u"报警:qq 号码过滤", 0, 4},
    {230, u"报警:qq 聊天室内容过滤", 0, 5},
    {231, u"报警:MSN内容过滤", 0, 6},
    {232, u"报警:ICQ/AIM 内容过滤", 0, 8},
    {233, u"报警:YAHOO内容过滤", 0, 7},
    {234, u"报警:网页浏览内容过滤", 0, 9},
    {235, u"报警:论坛粘贴内容过滤", 0, 10},
    {236, u"报警:发送邮件内容过滤", 0, 11},
    {237, u"报警:接收邮件内容过滤", 0, 12},
    {249, u"报警:流量报警", 0, 16},
    {250, u"报警:总流量报警", 0, 17},
    {251, u"报警:TCP流量报警", 0, 18},
    {252, u"报警:UDP流量报警", 0, 19},
    {253, u"报警:ICMP流量报警", 0, 20},
    {254, u"报警:IGMP流量报警", 0, 21},
    {255, u"报警:WEB流量报警", 0, 22},
    {256, u"报警:邮件流量报警", 0, 23},
    {257, u"报警:FTP流量报警", 0, 24},
    {258, u"报警:QQ流量报警", 0, 25},
    {259, u"报警:MSN流量报警", 0, 26},
    {260, u"报警:UC流量报警", 0, 28},
    {261, u"报警:SKYPE 流量报警", 0, 29},
    {262, u"报警:YAHOO 流量报警", 0, 30},
    {263, u"报警:ICQ/AIM 流量报警", 0, 31},
    {264, u"报警:POPO流量报警", 0, 27},
    {300, u"游戏", Bit(10), kNoAlarmBit},
    {301, u"泡泡堂", Bit(10), kNoAlarmBit},
    {302, u"浩方游戏", Bit(10), kNoAlarmBit},
    {303, u"边锋游戏", Bit(10), kNoAlarmBit},
    {304, u"POPO游戏", Bit(10), kNoAlarmBit},
    {305, u"联众游戏", Bit(10), kNoAlarmBit},
    {306, u"QQ游戏", Bit(10), kNoAlarmBit},
    {307, u"中国游戏中心", Bit(10), kNoAlarmBit},
    {308, u"其它游戏", Bit(10), kNoAlarmBit},
    {321, u"BT下载种子文件", Bit(20), kNoAlarmBit},
    {330, u"BT", Bit(20), kNoAlarmBit},
    {332, u"BT连接Tancker服务器", Bit(20), kNoAlarmBit},
    {333, u"", Bit(20), kNoAlarmBit},
};

constexpr bool SortedByCode() {
  for (size_t i = 1; i < std::size(kServices); ++i)
    if (kServices[i - 1].code >= kServices[i].code) return false;
  return true;
}
static_assert(SortedByCode());
static_assert(std::size(kServices) == 92);
static_assert(std::count_if(std::begin(kServices), std::end(kServices),
                            [](const ServiceEntry& entry) { return !entry.name.empty(); }) == 86);

// The reader asks for every header: each code up to the last has its entry's index, or -1.
constexpr uint32_t kLastCode = kServices[std::size(kServices) - 1].code;
constexpr auto kIndexOfCode = [] {
  std::array<int8_t, kLastCode + 1> index{};
  index.fill(-1);
  for (size_t i = 0; i < std::size(kServices); ++i) index[kServices[i].code] = static_cast<int8_t>(i);
  return index;
}();

}  // namespace

std::span<const ServiceEntry> ServiceEntries() { return kServices; }

const ServiceEntry* FindService(uint32_t code) {
  if (code > kLastCode || kIndexOfCode[code] < 0) return nullptr;
  return &kServices[kIndexOfCode[code]];
}
