/*
 * Makes up one log record for a random machine and turns it into the packet that carries it. Make
 * draws the machine, the flags and the account, then fills the service number and the body fields
 * in the branch for the kind; PackLiveRecord puts the record's numbers into the header and its
 * fields into the body. Branches with a network connection get their "tp" value from TrafficPart.
 * Sample text is held as UTF-8 and converted to ANSI before it enters a field. The draws share the
 * maker's one random generator, so the order of calls decides what a given seed yields.
 */
#include "sim/LiveRecords.h"

#include <cstring>

#include "common/AnsiCodec.h"
#include "common/MachineControl.h"
#include "common/RuleAction.h"
#include "common/TextHelpers.h"
#include "link/RequestComposer.h"

namespace {

std::string Ansi(std::string_view utf8) { return ToAnsi(FromUtf8(utf8)); }

// Only for UTF-8 text. Values already assembled in their final form, such as "tp" and "winfo", go
// through AddStringField directly so that they are not converted a second time.
void Add(FieldList& fields, const char* key, std::string_view utf8) { AddStringField(key, Ansi(utf8), fields); }

constexpr uint8_t kGatewayMac[6] = {0x00, 0x0F, 0xE2, 0x11, 0x22, 0x33};

// An empty content marks a visit without page text, and Make picks the service number by it.
struct Site {
  const char* host;
  const char* ip;
  const char* url;
  const char* content;
};
constexpr Site kSites[] = {
    {"www.sina.com.cn", "202.108.33.60", "/news/index.shtml", "新闻中心"},
    {"www.baidu.com", "220.181.111.85", "/s?wd=lanwarden", ""},
    {"bbs.example.org", "93.184.216.34", "/thread-1024-1-1.html", "论坛帖子:周末聚餐"},
    {"www.eastmoney.com", "61.129.129.196", "/stock/600000.html", "股票行情"},
};

struct Person {
  const char* mail;
  const char* chat;
  const char* qq;
};
constexpr Person kPeople[] = {
    {"zhangwei@example.com", "zhangwei@hotmail.com", "12345678"},
    {"wangfang@example.com", "wangfang@hotmail.com", "87654321"},
    {"lina@example.net", "lina_88@yahoo.com", "10086001"},
};

constexpr const char* kSubjects[] = {"季度报表", "会议通知", "报价单", "Re: 合同草稿"};
constexpr const char* kMessages[] = {"下午三点开会", "文件已经发给你了", "晚上一起吃饭吗?", "收到,谢谢"};
constexpr const char* kFiles[] = {"report.doc", "setup.exe", "photo.jpg", "data.rar"};

struct Game {
  const char* name;
  const char* type;
  uint32_t service;
};
constexpr Game kGames[] = {{"泡泡堂", "休闲游戏", 301}, {"联众围棋", "棋牌游戏", 305}, {"QQ斗地主", "棋牌游戏", 306}};

struct Alarm {
  uint32_t service;
  const char* text;
};
// The service number and the text belong together: an alarm record takes both from one row.
constexpr Alarm kAlarms[] = {
    {200, "访问了被禁止的网站"}, {205, "机器修改了IP地址"}, {206, "机器修改了机器名"},
    {210, "使用了被禁止的工具"}, {249, "流量超过了限制"},
};

}  // namespace

// The order of the appends is the layout of the value: host, machine MAC, gateway MAC, machine
// address, server address, protocol, machine port, server port. The machine's port is drawn from
// 1025 to 65000 at each call; the caller gives the server's port and the protocol, 6 for TCP or 17
// for UDP.
std::string CLiveRecordMaker::TrafficPart(const CMachineItem& machine, const char* host, const char* serverIp,
                                          int protocol, int port) {
  std::string tp;
  AppendString(tp, host);
  AppendMac(tp, machine.m_mac);
  AppendMac(tp, kGatewayMac);
  AppendIp(tp, machine.m_dwIp);
  AppendString(tp, serverIp);
  AppendInt(tp, protocol);
  AppendInt(tp, Between(1025, 65000));
  AppendInt(tp, port);
  return tp;
}

// The record is built in a local and moved to out at the end, so out stays as it was when false is
// returned.
bool CLiveRecordMaker::Make(uint32_t kind, const std::vector<CMachineItem*>& machines, LiveRecord& out) {
  if (machines.empty()) return false;
  const CMachineItem& machine = *machines[std::uniform_int_distribution<size_t>(0, machines.size() - 1)(random_)];
  LiveRecord record;
  record.kind = kind;
  record.ip = machine.m_dwIp;
  std::memcpy(record.mac, machine.m_mac, sizeof record.mac);
  record.group = machine.m_nGroup;
  // One roll decides both flags: 0 to 9 blocks, 95 to 99 alarms, and 10 to 94 sets neither. The
  // roll alone cannot set both, but a blocked record of kind 5010 gets the alarm flag as well.
  const int roll = Between(0, 99);
  if (roll < 10) record.flags |= kActionBlock;
  if (roll >= 95) record.flags |= kActionAlarm;
  // Six characters are copied without a NUL; the last two bytes of the account stay zero from the
  // initializer.
  if (Between(0, 1) == 1) std::memcpy(record.account, "user01", 6);
  FieldList& fields = record.fields;
  // Drawn for each kind, used or not, so it takes a step of the random sequence even where no
  // person appears.
  const Person& person = Pick(kPeople);

  switch (kind) {
    case 4930: {
      const Site& site = Pick(kSites);
      // One record in six is a telnet session on port 23; the others are web visits on port 80.
      if (Between(0, 5) == 0) {
        record.service = 40;
        AddStringField("tp", TrafficPart(machine, "bbs.example.org", "93.184.216.34", 6, 23), fields);
        Add(fields, "telhost", "bbs.example.org");
        Add(fields, "teluser", "guest");
        Add(fields, "telcmd", "ls -l");
      } else {
        // The baidu row has no content and gives service 10; the sina row has some and gives 20.
        record.service = site.content[0] == 0 ? 10 : 20;
        AddStringField("tp", TrafficPart(machine, site.host, site.ip, 6, 80), fields);
        Add(fields, "webhost", site.host);
        Add(fields, "url", site.url);
        Add(fields, "wcon", site.content);
        AddStringField("refer", std::string("http://") + site.host + site.url, fields);
      }
      Add(fields, "remark", "");
      break;
    }
    case 4946: {
      // The direction sets service, port and addresses together: sent mail uses 120, port 25 and
      // the person as sender; received mail uses 130, port 110 and the person as recipient.
      const bool sent = Between(0, 1) == 0;
      record.service = sent ? 120 : 130;
      AddStringField("tp", TrafficPart(machine, "mail.example.com", "93.184.216.40", 6, sent ? 25 : 110), fields);
      Add(fields, "mfrom", sent ? person.mail : "partner@example.net");
      Add(fields, "mto", sent ? "partner@example.net" : person.mail);
      Add(fields, "mcc", Between(0, 2) == 0 ? "boss@example.com" : "");
      Add(fields, "muncc", "");
      Add(fields, "msubject", Pick(kSubjects));
      Add(fields, "remark", "");
      break;
    }
    case 4962: {
      // The two arrays are read with one index and must stay in step: index 2 gives service 160 on
      // port 5050.
      static constexpr uint32_t kChatServices[] = {140, 150, 160, 172};
      static constexpr int kChatPorts[] = {1863, 5190, 5050, 3001};
      const int which = Between(0, 3);
      record.service = kChatServices[which];
      AddStringField("tp", TrafficPart(machine, "messenger.example.com", "65.54.239.80", 6, kChatPorts[which]), fields);
      Add(fields, "chatfrom", person.chat);
      Add(fields, "chatto", "friend@hotmail.com");
      Add(fields, "chatcon", Pick(kMessages));
      Add(fields, "remark", "");
      break;
    }
    case 4963: {
      record.service = Between(0, 1) == 0 ? 170 : 100;
      AddStringField("tp", TrafficPart(machine, "sz.tencent.com", "58.60.14.35", 17, 8000), fields);
      Add(fields, "chatfrom", person.qq);
      Add(fields, "chatto", "");
      Add(fields, "chatcon", "");
      Add(fields, "remark", Between(0, 1) == 0 ? "上线" : "下线");
      break;
    }
    case 4978: {
      const Game& game = Pick(kGames);
      record.service = game.service;
      AddStringField("tp", TrafficPart(machine, "game.example.com", "61.152.100.20", 6, 8001), fields);
      Add(fields, "op", Between(0, 1) == 0 ? "登录" : "退出");
      Add(fields, "gname", game.name);
      Add(fields, "gtype", game.type);
      Add(fields, "remark", "");
      break;
    }
    case 4994: {
      // Indexes 0 and 1 are FTP on port 21, 2 and 3 are web transfers on port 80, and even indexes
      // are uploads. Index 1 thus gives service 190, "RETR" and a download; index 2 gives 80, no
      // "fcmd" and an upload.
      static constexpr uint32_t kFileServices[] = {180, 190, 80, 90};
      const int which = Between(0, 3);
      record.service = kFileServices[which];
      const bool ftp = which < 2;
      AddStringField("tp", TrafficPart(machine, "ftp.example.com", "93.184.216.50", 6, ftp ? 21 : 80), fields);
      Add(fields, "fname", Pick(kFiles));
      if (ftp) Add(fields, "fcmd", which == 0 ? "STOR" : "RETR");
      AddIntField("fsize", Between(0, 4'000'000), fields);
      Add(fields, "ftype", which % 2 == 0 ? "上传" : "下载");
      Add(fields, "remark", "");
      break;
    }
    case 5010: {
      const Alarm& alarm = Pick(kAlarms);
      record.service = alarm.service;
      record.flags |= kActionAlarm;
      // Only the alarm text is converted here; the address and the machine name are appended as
      // they come.
      AddStringField("winfo", Ansi(alarm.text) + ": " + IpToString(machine.m_dwIp) + " " + machine.GetMachineName(),
                     fields);
      break;
    }
    default:
      return false;
  }
  out = std::move(record);
  return true;
}

// The eight account bytes travel as two header words, copied bytewise because a char array need
// not be aligned for uint32_t. The return value is PackMessage's own.
size_t PackLiveRecord(CRequestComposer& composer, const LiveRecord& record, std::string& out) {
  uint32_t words[2] = {};
  std::memcpy(words, record.account, sizeof words);
  return composer.PackMessage(record.fields, out, record.kind, record.service, words[0], words[1], record.ip,
                              record.mac, record.flags, record.time);
}
