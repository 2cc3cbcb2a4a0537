// What sets the four record viewers apart below their windows: the day files each reads, its matcher, and how a
// decoded record becomes one of its rows. The field numbers of each viewer's rows are named here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "link/FieldList.h"
#include "link/PacketHeader.h"

class CLogFilter;

struct LogViewerKind {
  std::string_view extension;  // of the day files
  size_t fieldCount;
  bool alarmMatcher;  // MatchAlarmRecord instead of MatchRecord
  // Fills row (fieldCount empty texts on entry); false when the record makes no row.
  bool (*makeRow)(const PacketHeader& header, const FieldList& fields, const CLogFilter& filter,
                  std::vector<std::string>& row);
};

// The general records of ".data": web, telnet, mail, chat, games, file transfer, alarms.
extern const LogViewerKind kRecordViewer;
// Backed-up files, pages and posts of ".file", and the backed-up mails of the same files.
extern const LogViewerKind kFileViewer;
extern const LogViewerKind kMailViewer;
// The alarms of ".warn".
extern const LogViewerKind kAlarmViewer;

// Record kinds of the stored files beside those of the live records.
inline constexpr uint32_t kRecordBackup = 8192;
inline constexpr uint32_t kRecordFileAlt = 4995;

namespace record_row {
// clang-format off
enum : size_t {
  kIp, kHost, kMac, kAccount, kSrcIp, kDstIp, kService, kContent, kReceiver, kSender, kTitle, kAction, kProtocol,
  kTime, kSrcPort, kDstPort, kSrcMac, kDstMac, kRemark, kCount
};
// clang-format on
}  // namespace record_row

namespace file_row {
// clang-format off
enum : size_t {
  kIp, kHost, kMac, kAccount, kDstIp, kService, kFileName, kFileSize, kTitle, kAction, kProtocol, kTime, kSrcPort,
  kDstPort, kPath, kCompressed, kUnused, kPageMode, kServiceCode, kCount
};
// clang-format on
}  // namespace file_row

namespace mail_row {
// clang-format off
enum : size_t {
  kIp, kHost, kMac, kAccount, kDstIp, kService, kFileName, kSize, kSubject, kFrom, kTo, kCc, kBcc, kAction,
  kProtocol, kTime, kSrcPort, kDstPort, kPath, kFi2, kFi3, kCount
};
// clang-format on
}  // namespace mail_row

namespace alarm_row {
enum : size_t { kIp, kMac, kAccount, kService, kTime, kAction, kInfo, kCount };
}  // namespace alarm_row
