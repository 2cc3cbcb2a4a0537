// How a decoded record becomes a row of each viewer: the "tp" rule of the record viewer, the body keys of every
// kind, the "fi" of backed-up items and mails, and the alarm rows.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "common/AnsiCodec.h"
#include "link/RecordText.h"
#include "logs/records/LogFilter.h"
#include "logs/records/LogViewerKind.h"
#include "tests/logs/StoredLogs.h"

namespace {

using Fields = std::initializer_list<std::pair<const char*, const char*>>;
using Expected = std::map<size_t, std::u16string>;

// The shift clears bits 62 and 63 and leaves bits 0 to 61 set.
constexpr uint64_t kAllBits = ~uint64_t{0} >> 2;  // no only-blocked, no all-machines

// The row of a record of kind and service with the fields, or none.
std::optional<std::vector<std::string>> MakeRow(const LogViewerKind& viewer, uint32_t kind, uint32_t service,
                                                Fields fields, uint64_t mask = kAllBits) {
  LogCondition condition;
  condition.serviceMask = mask;
  const CLogFilter filter(std::move(condition));
  const LiveRecord record = stored::Record(kind, service, fields);
  // The header is filled by hand from the record, with no packing and no file, so only the members
  // set here count for the row.
  PacketHeader header;
  header.m_dwType = record.kind;
  header.m_dwService = record.service;
  header.m_dwIp = record.ip;
  std::memcpy(header.m_Mac, record.mac, 6);
  header.m_Time = record.time;
  // The row has its full width before makeRow runs, and each column begins empty; a column that no
  // key fills therefore compares equal to u"".
  std::vector<std::string> row(viewer.fieldCount);
  // A viewer that refuses the record returns false, and whatever it has already put into the row
  // is thrown away.
  if (!viewer.makeRow(header, record.fields, filter, row)) return std::nullopt;
  return row;
}

void ExpectFields(const std::optional<std::vector<std::string>>& row, const Expected& expected, const char* what) {
  // A failed assert leaves only this function, so the calling test goes on with its next row; it
  // also keeps the loop from reading a row that is not there.
  ASSERT_TRUE(row) << what;
  // Only the columns named in expected are compared, so a column that must stay empty has to be
  // listed with u"".
  for (const auto& [index, text] : expected) EXPECT_EQ(FromAnsi((*row)[index]), text) << what << ", field " << index;
}

TEST(RecordViewerRows, TheTpRuleDropsRecordsWithoutAConnection) {
  using namespace record_row;
  EXPECT_FALSE(MakeRow(kRecordViewer, kRecordWeb, 10, {{"url", "/x"}}));
  // This "tp" has seven fields and ends at the source port; without the eighth, the destination
  // port, there is no row.
  EXPECT_FALSE(MakeRow(kRecordViewer, kRecordWeb, 10, {{"tp", "pc1/a/b/10.0.0.1/10.0.0.2/6/1025"}}));
  // Bit 12 alone is cleared, and the same record that gives a tcp row further down is dropped.
  EXPECT_FALSE(MakeRow(kRecordViewer, kRecordWeb, 10, {{"tp", stored::kTp}}, kAllBits & ~(uint64_t{1} << 12)));
  EXPECT_FALSE(MakeRow(kRecordViewer, 0, 10, {{"tp", stored::kTp}}));
  // A protocol number of 50 passes even with an empty mask and is shown as tcp, so the mask does
  // not hold back every protocol.
  ExpectFields(MakeRow(kRecordViewer, kRecordWeb, 10, {{"tp", "h/m1/m2/10.0.0.1/10.0.0.2/50/1/2"}}, 0),
               {{kProtocol, u"tcp"}, {kHost, u"h"}, {kSrcPort, u"1"}, {kDstPort, u"2"}}, "protocol 50");
  ExpectFields(MakeRow(kRecordViewer, kRecordWeb, 10, {{"tp", stored::kTp}}),
               {{kIp, u"192.168.1.20"},
                {kHost, u"pc1"},
                {kMac, u"00:1A:2B:3C:4D:5E"},
                {kSrcIp, u"10.0.0.1"},
                {kDstIp, u"10.0.0.2"},
                {kService, u"浏览网页"},
                {kAction, u"备份|放行"},
                {kProtocol, u"tcp"},
                {kTime, u"2024-01-15 12:00:00"},
                {kSrcPort, u"1025"},
                {kDstPort, u"80"},
                {kSrcMac, u"00:11:22:33:44:55"},
                {kDstMac, u"66:77:88:99:AA:BB"}},
               "header and tp");
}

// Kind and service together choose the keys that count. Among the web records, service 10 takes
// "refer" as content and service 20 does not, while service 40 puts "telcmd" into both title and
// content and leaves the sender empty unless "teluser" names one.
TEST(RecordViewerRows, BodyKeysByKind) {
  using namespace record_row;
  struct Case {
    const char* what;
    uint32_t kind;
    uint32_t service;
    // An initializer_list does not own its pairs. They live as long as cases because each list is
    // written in place there; a list taken from a temporary elsewhere would point at pairs that
    // are gone.
    Fields fields;
    Expected expected;
  };
  const char* tp = stored::kTp;
  // Keys work in the order they stand in the record. "refer" r and then "wcon" w leave w as
  // content. A "remark" ahead of an empty "chatcon" stays as content, while after it the content
  // is empty and the remark goes to its own column. The file kinds append instead of replacing:
  // a.txt and STOR give a.txtSTOR, 12 and 上传 give 12上传. An alarm gets its row without "tp", with
  // an empty host.
  const Case cases[] = {
      {"refer as content", kRecordWeb, 10, {{"tp", tp}, {"refer", "http://a.com/"}}, {{kContent, u"http://a.com/"}}},
      {"a later wcon wins", kRecordWeb, 10, {{"tp", tp}, {"refer", "r"}, {"wcon", "w"}}, {{kContent, u"w"}}},
      {"a forum post ignores refer", kRecordWeb, 20, {{"tp", tp}, {"refer", "r"}}, {{kContent, u""}}},
      {"web host and address",
       kRecordWeb,
       10,
       {{"tp", tp}, {"WebHost", "a.com"}, {"url", "/x"}},
       {{kReceiver, u"a.com"}, {kTitle, u"/x"}, {kSender, u"10.0.0.1"}}},
      {"telnet",
       kRecordWeb,
       40,
       {{"tp", tp}, {"telhost", "bbs"}, {"telcmd", "ls"}},
       {{kReceiver, u"bbs"}, {kSender, u""}, {kTitle, u"ls"}, {kContent, u"ls"}}},
      {"telnet user", kRecordWeb, 40, {{"tp", tp}, {"telhost", "bbs"}, {"teluser", "guest"}}, {{kSender, u"guest"}}},
      {"mail",
       kRecordMail,
       120,
       {{"tp", tp}, {"mto", "b@x"}, {"mfrom", "a@x"}, {"msubject", "报价"}, {"remark", "m"}},
       {{kReceiver, u"b@x"}, {kSender, u"a@x"}, {kTitle, u"报价"}, {kContent, u"报价"}, {kRemark, u"m"}}},
      {"remark before an empty chatcon",
       kRecordChat,
       140,
       {{"tp", tp}, {"remark", "上线"}, {"chatcon", ""}},
       {{kContent, u"上线"}}},
      {"remark after an empty chatcon",
       kRecordQQ,
       100,
       {{"tp", tp}, {"chatcon", ""}, {"remark", "上线"}},
       {{kContent, u""}, {kRemark, u"上线"}}},
      {"chat",
       kRecordChat,
       140,
       {{"tp", tp}, {"chatfrom", "a"}, {"chatto", "b"}, {"chatcon", "hi"}},
       {{kSender, u"a"}, {kReceiver, u"b"}, {kContent, u"hi"}}},
      {"game",
       kRecordGame,
       301,
       {{"tp", tp}, {"gname", "泡泡堂"}, {"gtype", "休闲"}},
       {{kContent, u"泡泡堂"}, {kTitle, u"休闲"}}},
      {"file transfer appends with no separator",
       kRecordFile,
       180,
       {{"tp", tp}, {"fname", "a.txt"}, {"fcmd", "STOR"}, {"fsize", "12"}, {"ftype", "上传"}},
       {{kContent, u"a.txtSTOR"}, {kTitle, u"12上传"}}},
      {"4995 like 4994", kRecordFileAlt, 190, {{"tp", tp}, {"fname", "b"}, {"fcmd", "RETR"}}, {{kContent, u"bRETR"}}},
      {"an alarm without tp",
       kRecordAlarm,
       205,
       {{"winfo", "one"}, {"winfo", "two"}},
       {{kService, u"报警"}, {kContent, u"two"}, {kIp, u"192.168.1.20"}, {kHost, u""}}},
      {"another kind keeps header and tp", 4999, 10, {{"tp", tp}, {"remark", "r"}}, {{kRemark, u""}, {kHost, u"pc1"}}},
  };
  for (const Case& c : cases) ExpectFields(MakeRow(kRecordViewer, c.kind, c.service, c.fields), c.expected, c.what);
}

constexpr const char* kFi10 = "pc1/2048/1/0/1/1025/10.0.0.2/80/6/page.htm";
// The ten fields of kFi10 and an eleventh, the path. The path is written with backslashes, so the
// split at each slash leaves it whole.
constexpr const char* kFi11 = "pc1/2048/1/0/1/1025/10.0.0.2/80/6/page.htm/\\20240115\\web";

TEST(FileViewerRows, FileInfoOfElevenFieldsFillsEveryColumn) {
  using namespace file_row;
  // The file viewer refuses a web record even when its "fi" is complete.
  EXPECT_FALSE(MakeRow(kFileViewer, kRecordWeb, 10, {{"fi", kFi11}}));
  // With ten fields nothing of "fi" is used, not even the host and the file name that are there,
  // but the row is still made from the header and the other keys.
  ExpectFields(MakeRow(kFileViewer, kRecordBackup, 10, {{"fi", kFi10}, {"refer", "a.com/x"}}),
               {{kIp, u"192.168.1.20"},
                {kMac, u"00:1A:2B:3C:4D:5E"},
                {kService, u"浏览网页"},
                {kAction, u"备份|放行"},
                {kTime, u"2024-01-15 12:00:00"},
                {kServiceCode, u"10"},
                {kTitle, u"a.com/x"},
                {kHost, u""},
                {kFileName, u""},
                {kPath, u""}},
               "ten fields");
  // The fields go to the columns by position: 2048 is the second and becomes the size, 6 is the
  // ninth and is shown as tcp, and the path is the eleventh.
  ExpectFields(MakeRow(kFileViewer, kRecordBackup, 10, {{"fi", kFi11}, {"refer", "a.com/x"}}),
               {{kHost, u"pc1"},
                {kFileSize, u"2048"},
                {kCompressed, u"1"},
                {kUnused, u"0"},
                {kPageMode, u"1"},
                {kSrcPort, u"1025"},
                {kDstIp, u"10.0.0.2"},
                {kDstPort, u"80"},
                {kProtocol, u"tcp"},
                {kFileName, u"page.htm"},
                {kPath, u"\\20240115\\web"},
                {kTitle, u"a.com/x"}},
               "eleven fields");
}

TEST(MailViewerRows, MailKeysWithOrWithoutFileInfo) {
  using namespace mail_row;
  // The list has a name and so lives to the end of the test. None of the columns checked below
  // takes the text of "atta".
  const Fields keys = {{"msubject", "报价"}, {"mfrom", "a@x"}, {"mto", "b@x"},
                       {"mcc", "c@x"},       {"muncc", "d@x"}, {"atta", "ignored"}};
  ExpectFields(MakeRow(kMailViewer, kRecordBackup, 120, keys),
               {{kSubject, u"报价"},
                {kFrom, u"a@x"},
                {kTo, u"b@x"},
                {kCc, u"c@x"},
                {kBcc, u"d@x"},
                {kPath, u""},
                {kAction, u"备份|放行"},
                {kTime, u"2024-01-15 12:00:00"}},
               "no fi");
  // The same eleven fields as in the file viewer; the third and fourth, 1 and 0, land in kFi2 and
  // kFi3.
  ExpectFields(MakeRow(kMailViewer, kRecordBackup, 120, {{"fi", kFi11}, {"msubject", "s"}}),
               {{kHost, u"pc1"},
                {kSize, u"2048"},
                {kFi2, u"1"},
                {kFi3, u"0"},
                {kSrcPort, u"1025"},
                {kDstIp, u"10.0.0.2"},
                {kDstPort, u"80"},
                {kProtocol, u"tcp"},
                {kFileName, u"page.htm"},
                {kPath, u"\\20240115\\web"},
                {kSubject, u"s"}},
               "eleven fields");
}

TEST(AlarmViewerRows, FullAlarmNameAndTheLastAlarmText) {
  using namespace alarm_row;
  // This viewer gives the alarm's full name where the record viewer shows only 报警 for the same
  // service. Of two "winfo" keys the later one stays.
  ExpectFields(MakeRow(kAlarmViewer, kRecordAlarm, 205, {{"winfo", "one"}, {"winfo", "two"}}),
               {{kService, u"报警:修改IP"}, {kInfo, u"two"}, {kIp, u"192.168.1.20"}, {kAction, u"备份|放行"}}, "alarm");
  // A record of another kind still gets a row here, but its "winfo" is not taken over; kind 0 gets
  // no row at all.
  ExpectFields(MakeRow(kAlarmViewer, kRecordWeb, 10, {{"winfo", "x"}}), {{kInfo, u""}}, "another kind");
  EXPECT_FALSE(MakeRow(kAlarmViewer, 0, 205, {{"winfo", "x"}}));
}

}  // namespace
