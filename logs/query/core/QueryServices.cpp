#include "logs/query/core/QueryServices.h"

#include <initializer_list>

#include "logs/records/LogFilter.h"

namespace {

constexpr uint64_t Bits(std::initializer_list<int> bits) {
  uint64_t mask = 0;
  for (int bit : bits) mask |= uint64_t{1} << bit;
  return mask;
}

constexpr uint64_t BitRange(int first, int last) {
  uint64_t mask = 0;
  for (int bit = first; bit <= last; ++bit) mask |= uint64_t{1} << bit;
  return mask;
}

constexpr uint64_t kProtocols = BitRange(12, 15);

// In the order of each dialog's texts.
constexpr ServiceBox kLogBoxes[] = {
    {1090, Bits({0}), false, true},       // WEB浏览
    {1091, Bits({1}), false, true},       // 论坛,博客
    {1092, Bits({37})},                   // FTP上传行为
    {1093, Bits({38})},                   // FTP下载行为
    {1386, Bits({17}), false, true},      // HTTP上传行为
    {1388, Bits({18}), false, true},      // HTTP下载行为
    {1097, Bits({48, 50}), false, true},  // 发邮件行为
    {1096, Bits({49}), false, true},      // 收邮件行为
    {1231, Bits({6}), false, true},       // QQ聊天
    {1232, Bits({7}), false, true},       // MSN聊天
    {1236, Bits({8})},                    // ICQ/AIM聊天
    {1234, Bits({9})},                    // Yahoo聊天
    {1475, Bits({10})},                   // 游戏记录
    {1113, Bits({16})},                   // telnet
    {1247, Bits({20})},                   // P2P信息/聊天
    {1235, Bits({21})},                   // 新浪UC
};

constexpr ServiceBox kChatBoxes[] = {
    {1231, Bits({6}), false, true},  {1232, Bits({7}), false, true},  {1236, Bits({8}), false, true},
    {1234, Bits({9}), false, true},  {1235, Bits({21}), false, true}, {1242, Bits({22}), false, true},
    {1233, Bits({23}), false, true}, {1238, Bits({24}), false, true}, {1241, Bits({25}), false, true},
    {1239, Bits({26}), true, true},  // checked while still disabled
};

constexpr ServiceBox kMailBoxes[] = {
    {1097, Bits({4}), true},   // SMTP发送邮件
    {1096, Bits({5}), true},   // POP3接收邮件
    {1403, Bits({35}), true},  // WEB发邮件
};

constexpr ServiceBox kFtpBoxes[] = {
    {1079, Bits({37}), true}, {1080, Bits({38}), true}, {1476, Bits({44})}, {1477, Bits({45})},
    {1478, Bits({39})},       {1479, Bits({43})},       {1480, Bits({46})}, {1481, Bits({47})},
};

constexpr ServiceBox kHttpBoxes[] = {
    {1386, Bits({33}), true},  // HTTP上传
    {1388, Bits({34}), true},  // HTTP下载
    {1387, Bits({1}), true},   // 网页备份
    {1123, Bits({42}), true},  // 论坛,博客文件
    {1403, Bits({35}), true},  // WEB发邮件
};

// The alarm matcher's bits.
constexpr ServiceBox kWarnBoxes[] = {
    {1415, Bits({2}), true, false, 0},   {1412, Bits({0}), true, false, 0},   {1413, Bits({1}), true, false, 0},
    {1414, Bits({3}), false, false, 0},  {1459, Bits({13}), true, false, 0},  {1453, Bits({10}), true, false, 1},
    {1457, Bits({11}), true, false, 1},  {1458, Bits({12}), true, false, 1},  {1417, Bits({4}), true, false, 1},
    {1418, Bits({6}), true, false, 1},   {1419, Bits({7}), true, false, 1},   {1420, Bits({8}), true, false, 1},
    {1416, Bits({5}), true, false, 1},   {1421, Bits({17}), true, false, 2},  {1422, Bits({18}), false, false, 2},
    {1423, Bits({19}), false, false, 2}, {1424, Bits({20}), false, false, 2}, {1425, Bits({21}), false, false, 2},
    {1426, Bits({22}), true, false, 2},  {1427, Bits({23}), true, false, 2},  {1428, Bits({24}), false, false, 2},
    {1431, Bits({25}), true, false, 2},  {1432, Bits({26}), true, false, 2},  {1433, Bits({27}), false, false, 2},
    {1435, Bits({28}), false, false, 2}, {1430, Bits({30}), false, false, 2}, {1429, Bits({31}), false, false, 2},
};

const QueryServices kServices[] = {
    {kLogBoxes, true, BitRange(0, 11) | Bits({16, 17, 18, 20, 21}), true, true, 0},
    {kChatBoxes, true, BitRange(6, 9) | BitRange(21, 26), true, true, 0},
    {kMailBoxes, false, 0, false, true, 0},
    {kFtpBoxes, false, 0, false, true, 0},
    {kHttpBoxes, false, 0, false, true, 0},
    {{}, false, 0, false, false, kProtocols | Bits({32})},
    {kWarnBoxes, false, 0, false, false, 0},
    {{}, false, 0, false, false, 0},
};

}  // namespace

const QueryServices& ServicesOf(QueryKind kind) { return kServices[static_cast<size_t>(kind)]; }

uint64_t ServiceMask(QueryKind kind, const std::set<int>& checked) {
  const QueryServices& services = ServicesOf(kind);
  uint64_t mask = services.fixed | (services.protocols ? kProtocols : 0);
  if (services.hasSpecifyBox && checked.count(query_box::kSpecify) == 0) {
    mask |= services.unspecified;
  } else {
    for (const ServiceBox& box : services.boxes)
      if (checked.count(box.controlId) != 0) mask |= box.bits;
  }
  if (services.hasOnlyBlockedBox && checked.count(query_box::kOnlyBlocked) != 0)
    mask |= uint64_t{1} << CLogFilter::kOnlyBlockedBit;
  return mask;
}
