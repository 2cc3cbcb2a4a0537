#include "logs/records/LogViewerKind.h"

#include <array>

#include "common/AnsiCodec.h"
#include "common/ModelText.h"
#include "common/TextHelpers.h"
#include "link/RecordText.h"
#include "logs/records/LogFilter.h"

namespace {

const std::string& AlarmWord() {
  static const std::string word = ToAnsi(u"报警");
  return word;
}

// How a body key of the record viewer changes its row.
enum class Rule { Set, Append, SetIfNotForum, SetWithSender, SetContentOrRemark };

struct BodyKey {
  std::string_view key;
  size_t field;
  Rule rule = Rule::Set;
  size_t also = record_row::kCount;  // a second field set to the value, or the sender's source
};

struct KindKeys {
  uint32_t kind;
  std::vector<BodyKey> keys;
};

const std::vector<BodyKey>* RecordKeysOf(uint32_t kind) {
  using namespace record_row;
  static const std::vector<KindKeys> table = {
      {kRecordWeb,
       {{"refer", kContent, Rule::SetIfNotForum},
        {"wcon", kContent},
        {"webhost", kReceiver},
        {"url", kTitle, Rule::SetWithSender, kSrcIp},
        {"telhost", kReceiver, Rule::SetWithSender, kAccount},
        {"telcmd", kTitle, Rule::Set, kContent},
        {"teluser", kSender},
        {"remark", kRemark}}},
      {kRecordMail,
       {{"mto", kReceiver}, {"mfrom", kSender}, {"msubject", kTitle, Rule::Set, kContent}, {"remark", kRemark}}},
      {kRecordChat,
       {{"chatcon", kContent, Rule::SetContentOrRemark},
        {"chatto", kReceiver},
        {"chatfrom", kSender},
        {"remark", kRemark}}},
      {kRecordGame, {{"gname", kContent}, {"gtype", kTitle}, {"remark", kRemark}}},
      {kRecordFile,
       {{"fname", kContent},
        {"fcmd", kContent, Rule::Append},
        {"fsize", kTitle, Rule::Append},
        {"ftype", kTitle, Rule::Append},
        {"remark", kRemark}}},
      {kRecordAlarm, {{"winfo", kContent}}},
  };
  if (kind == kRecordQQ) kind = kRecordChat;
  if (kind == kRecordFileAlt) kind = kRecordFile;
  for (const KindKeys& entry : table)
    if (entry.kind == kind) return &entry.keys;
  return nullptr;
}

void ApplyRecordKey(const BodyKey& key, const std::string& value, uint32_t service, std::vector<std::string>& row) {
  switch (key.rule) {
    case Rule::Set:
      row[key.field] = value;
      if (key.also != record_row::kCount) row[key.also] = value;
      break;
    case Rule::Append:
      row[key.field] += value;
      break;
    case Rule::SetIfNotForum:
      if (service != 20) row[key.field] = value;
      break;
    case Rule::SetWithSender:
      row[key.field] = value;
      row[record_row::kSender] = row[key.also];
      break;
    case Rule::SetContentOrRemark:
      row[key.field] = value.empty() ? row[record_row::kRemark] : value;
      break;
  }
}

bool MakeRecordRow(const PacketHeader& header, const FieldList& fields, const CLogFilter& filter,
                   std::vector<std::string>& row) {
  using namespace record_row;
  if (header.m_dwType == 0) return false;
  CLogFilter::FormatRecordHeader(header, row[kService], row[kIp], row[kMac], row[kAccount], row[kTime], row[kAction]);
  bool tpTaken = false;
  if (const std::string* tp = FindField("tp", fields)) {
    std::vector<std::string> parts;
    SplitFields(*tp, parts);
    if (parts.size() >= 8 && filter.GetProtocolName(FieldInt64(parts[5]), row[kProtocol])) {
      row[kHost] = std::move(parts[0]);
      row[kSrcMac] = std::move(parts[1]);
      row[kDstMac] = std::move(parts[2]);
      row[kSrcIp] = std::move(parts[3]);
      row[kDstIp] = std::move(parts[4]);
      row[kSrcPort] = std::move(parts[6]);
      row[kDstPort] = std::move(parts[7]);
      tpTaken = true;
    }
  }
  // Alarms name no connection.
  if (!tpTaken && header.m_dwType != kRecordAlarm) return false;
  if (header.m_dwType == kRecordAlarm) row[kService] = AlarmWord();
  const std::vector<BodyKey>* keys = RecordKeysOf(header.m_dwType);
  if (!keys) return true;
  for (const Field& field : fields) {
    for (const BodyKey& key : *keys) {
      if (!EqualsNoCase(field.key, key.key)) continue;
      ApplyRecordKey(key, field.value, header.m_dwService, row);
      break;
    }
  }
  return true;
}

// Where a row of backed-up items takes its texts: the header, the fields of "fi" (a '/'-separated value of at
// least 11 fields, or none is taken; field 8 is the protocol number, named), and keys taken as they are.
struct BackupLayout {
  static constexpr size_t kNone = ~size_t{0};
  size_t service, ip, mac, account, time, action;
  size_t serviceCode;
  std::array<size_t, 11> fromFileInfo;
  std::vector<std::pair<std::string_view, size_t>> keys;
};

bool MakeBackupRow(const BackupLayout& layout, const PacketHeader& header, const FieldList& fields,
                   const CLogFilter& filter, std::vector<std::string>& row) {
  if (header.m_dwType != kRecordBackup) return false;
  CLogFilter::FormatRecordHeader(header, row[layout.service], row[layout.ip], row[layout.mac], row[layout.account],
                                 row[layout.time], row[layout.action]);
  if (layout.serviceCode != BackupLayout::kNone) row[layout.serviceCode] = std::to_string(header.m_dwService);
  std::vector<std::string> fi;
  for (const Field& field : fields) {
    if (EqualsNoCase(field.key, "fi")) {
      fi.clear();
      SplitFields(field.value, fi);
      if (fi.size() < layout.fromFileInfo.size()) continue;
      for (size_t i = 0; i < layout.fromFileInfo.size(); ++i) {
        const size_t target = layout.fromFileInfo[i];
        if (target == BackupLayout::kNone) continue;
        if (i == 8) {
          filter.GetProtocolName(FieldInt64(fi[i]), row[target]);
        } else {
          row[target] = std::move(fi[i]);
        }
      }
      continue;
    }
    for (const auto& [key, target] : layout.keys) {
      if (EqualsNoCase(field.key, key)) {
        row[target] = field.value;
        break;
      }
    }
  }
  return true;
}

bool MakeFileRow(const PacketHeader& header, const FieldList& fields, const CLogFilter& filter,
                 std::vector<std::string>& row) {
  using namespace file_row;
  static const BackupLayout layout{
      kService,
      kIp,
      kMac,
      kAccount,
      kTime,
      kAction,
      kServiceCode,
      {kHost, kFileSize, kCompressed, kUnused, kPageMode, kSrcPort, kDstIp, kDstPort, kProtocol, kFileName, kPath},
      {{"refer", kTitle}}};
  return MakeBackupRow(layout, header, fields, filter, row);
}

bool MakeMailRow(const PacketHeader& header, const FieldList& fields, const CLogFilter& filter,
                 std::vector<std::string>& row) {
  using namespace mail_row;
  constexpr size_t kNone = BackupLayout::kNone;
  // "atta" is read and left.
  static const BackupLayout layout{
      kService,
      kIp,
      kMac,
      kAccount,
      kTime,
      kAction,
      kNone,
      {kHost, kSize, kFi2, kFi3, kNone, kSrcPort, kDstIp, kDstPort, kProtocol, kFileName, kPath},
      {{"msubject", kSubject}, {"mfrom", kFrom}, {"mto", kTo}, {"mcc", kCc}, {"muncc", kBcc}}};
  return MakeBackupRow(layout, header, fields, filter, row);
}

bool MakeAlarmRow(const PacketHeader& header, const FieldList& fields, const CLogFilter&,
                  std::vector<std::string>& row) {
  using namespace alarm_row;
  if (header.m_dwType == 0) return false;
  CLogFilter::FormatRecordHeader(header, row[kService], row[kIp], row[kMac], row[kAccount], row[kTime], row[kAction]);
  if (header.m_dwType != kRecordAlarm) return true;
  for (const Field& field : fields)
    if (EqualsNoCase(field.key, "winfo")) row[kInfo] = field.value;
  return true;
}

}  // namespace

const LogViewerKind kRecordViewer{".data", record_row::kCount, false, &MakeRecordRow};
const LogViewerKind kFileViewer{".file", file_row::kCount, false, &MakeFileRow};
const LogViewerKind kMailViewer{".file", mail_row::kCount, false, &MakeMailRow};
const LogViewerKind kAlarmViewer{".warn", alarm_row::kCount, true, &MakeAlarmRow};
