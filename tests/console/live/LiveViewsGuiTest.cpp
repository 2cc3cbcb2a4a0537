// The real-time windows over a filled store: records from the event link land in the view of their kind and
// the ring of their machine; the log document's broadcasts; the alarm window's limit; the statistics figures;
// opening a page; frames that only hide. Records are built as packets with the protocol library.
#include <gtest/gtest.h>
#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QStyle>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/AnsiCodec.h"
#include "common/MachineManager.h"
#include "common/TextHelpers.h"
#include "console/controls/ColumnTreeCtrl.h"
#include "console/controls/ControlId.h"
#include "console/controls/MessageBox.h"
#include "console/live/LiveLogView.h"
#include "console/live/LiveWindows.h"
#include "console/live/LogChildFrame.h"
#include "console/live/NbtInfoView.h"
#include "console/live/NoteMessageView.h"
#include "link/EventLink.h"
#include "link/MessageTypes.h"
#include "link/ReplyDispatcher.h"
#include "link/ReplyLink.h"
#include "link/RequestComposer.h"
#include "res/ids/LiveIds.h"
#include "tests/support/FakeReplyViews.h"
#include "tests/support/Screenshot.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// Counted in 100 ns steps from 1601: 127855960462330000 is 12,785,596,046.233 seconds, which is
// 1,141,122,446 seconds after 1970 and gives 10:27:26 with no time zone applied. The expected time
// cells drop the fraction.
constexpr uint64_t kTime = 127855960462330000ull;  // 2006-02-28 10:27:26
// Eight parts divided by slashes. The web case below shows where they land: the two addresses in
// columns 1 and 2, 6 as TCP in column 6, 80 in column 8, 1025 in column 9 and the two MACs in
// columns 10 and 11. The ports thus appear in the reverse of their order here.
const char* kTp = "pc/00:11:22:33:44:01/66:77:88:99:AA:BB/192.168.0.1/10.0.0.9/6/1025/80";

// The parse result is dereferenced unchecked, so last has to stay within 0 to 255.
uint32_t Ip(int last) { return *ParseIp("192.168.0." + std::to_string(last)); }

struct Mac {
  uint8_t bytes[6];
};
// The last byte is the machine's number, the same as the end of its address from Ip(), so a test
// can pair a MAC and an address that agree or deliberately differ.
Mac MacOf(int last) { return {{0x00, 0x11, 0x22, 0x33, 0x44, static_cast<uint8_t>(last)}}; }
const Mac kZeroMac = {};

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// One record as it leaves the server.
struct Record {
  // The tests fill this struct by position, so the order of the members matters: kind, service,
  // address, MAC, fields.
  uint32_t kind;
  uint32_t service = 10;
  uint32_t ip = Ip(1);
  Mac mac = MacOf(1);
  FieldList fields;
  // No test sets it, so each packet goes out with 0, which the views show as 备份|放行.
  uint32_t flags = 0;
};

class LiveViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_store.CreateDefaultGroups();
    // Has to come before RebuildViews, so that group 3 counts as used when the trees are filled;
    // machines 2 and 5 belong to it.
    m_store.GetGroupRule(3)->m_nUsed = 1;
    AddMachine(1, 0, MacOf(1));
    AddMachine(2, 3, MacOf(2));
    // Without a MAC of its own, this machine can be matched by address alone.
    AddMachine(3, 0, kZeroMac);
    AddMachine(4, 0, MacOf(4))->m_nDeleted = 1;
    AddMachine(5, 3, MacOf(5))->m_nRetired = 1;
    // Fills the trees from the store as it stands here. A test that adds a machine later has to
    // announce it through Doc() or rebuild.
    m_windows.Doc().RebuildViews(m_store);
    m_windows.ConnectSinks(m_link);
  }

  // The store takes ownership of the record; the returned pointer is a plain view of it for
  // further changes. Nothing here tells the windows about the new machine.
  CMachineItem* AddMachine(int last, int group, const Mac& mac) {
    auto record = std::make_unique<CMachineItem>(&m_store);
    record->m_dwIp = Ip(last);
    record->SetMac(mac.bytes);
    record->SetMachineName("pc" + std::to_string(last));
    record->m_nGroup = group;
    record->m_pGroupRule = m_store.GetGroupRule(group);
    record->m_pGlobalRule = m_store.GetGlobalRule();
    return m_store.AddMachine(std::move(record));
  }

  // The record as a packet through the event link's parser and routing.
  void Push(const Record& record) {
    std::string packet;
    // A failed assertion leaves Push alone, not the calling test, which then goes on and fails at
    // its own row checks.
    ASSERT_NE(m_composer.PackMessage(record.fields, packet, record.kind, record.service, 0, 0, record.ip,
                                     record.mac.bytes, record.flags, kTime),
              0u);
    std::vector<uint8_t> buffer(packet.begin(), packet.end());
    size_t remaining = 0;
    m_link.Parser().Feed(buffer.data(), buffer.size(), remaining);
    // Tests read the views right after Push, so the parsed records have to be delivered before it
    // returns.
    m_link.DispatchEvents();
  }

  // The header that goes with the record when a test calls a view directly and skips the packet,
  // either to see the return value or to save work. The record's flags are not carried over.
  static PacketHeader HeaderOf(const Record& record) {
    PacketHeader header;
    header.m_dwType = record.kind;
    header.m_dwService = record.service;
    header.m_dwIp = record.ip;
    std::memcpy(header.m_Mac, record.mac.bytes, 6);
    header.m_Time = kTime;
    return header;
  }

  static CColumnTreeItem* Machine(const CLogView& view, int last) { return view.Tree().FindMachineByIp(Ip(last)); }
  // Gives -1 for a machine that has no item in the view, which keeps it apart from 0, a machine
  // shown without records.
  static int Rows(const CLogView& view, int last) {
    CColumnTreeItem* machine = Machine(view, last);
    return machine ? machine->childCount() : -1;
  }
  // The index n is the position under the machine, not the age of the record: once the ring has
  // wrapped, row 0 can be newer than row 1.
  static CColumnTreeItem* Row(const CLogView& view, int last, int n) {
    return view.Tree().GetNthChild(Machine(view, last), n);
  }
  // Adds up the rows of machines 1 to 3, the ones SetUp leaves neither deleted nor retired.
  // Comparing the sum before and after a push shows whether a record landed in a second place or
  // nowhere.
  int RowsEverywhere() const {
    int rows = 0;
    for (CLiveLogView* view : m_windows.LiveViews()) {
      for (int last = 1; last <= 3; ++last) rows += Rows(*view, last);
    }
    return rows;
  }

  // Members are destroyed in reverse order: the link goes before the windows it delivers to, and
  // the windows before the store they were filled from.
  CMachineManager m_store;
  CLiveWindows m_windows;
  CEventLink m_link;
  CRequestComposer m_composer;
};

TEST_F(LiveViewsTest, EachKindLandsInItsViewUnderItsMachine) {
  // Cells pair a column number with its expected text, so a case can leave columns out; column 0,
  // the time, is checked for each case in the loop.
  struct Case {
    Record record;
    CLiveLogView& view;
    std::vector<std::pair<int, const char*>> cells;
  };
  // Some cells are derived: a size of 5000 becomes 4K because 5000 / 1024 is 4.88 and the fraction
  // is dropped. The remark "on" fills both columns 5 and 12 of the QQ view. The game view has the
  // operation, 进入, in column 7, and the mail view has no service name, so its sender is in column
  // 3.
  const std::vector<Case> cases = {
      {{kRecordWeb,
        10,
        Ip(1),
        MacOf(1),
        {{"tp", kTp},
         {"webhost", "www.a.com"},
         {"url", "/p"},
         {"wcon", "word"},
         {"refer", "www.a.com/p"},
         {"remark", "r"}}},
       m_windows.Web(),
       {{1, "192.168.0.1"},
        {2, "10.0.0.9"},
        {3, "浏览网页"},
        {4, "word"},
        {5, "www.a.com/p"},
        {6, "TCP"},
        {7, "备份|放行"},
        {8, "80"},
        {9, "1025"},
        {10, "00:11:22:33:44:01"},
        {11, "66:77:88:99:AA:BB"},
        {12, "r"}}},
      {{kRecordChat,
        140,
        Ip(1),
        MacOf(1),
        {{"tp", kTp}, {"chatfrom", "me"}, {"chatto", "you"}, {"chatcon", "hi"}, {"remark", "r"}}},
       m_windows.Chat(),
       {{1, "192.168.0.1"},
        {3, "MSN"},
        {4, "me"},
        {5, "you"},
        {6, "hi"},
        {7, "TCP"},
        {8, "备份|放行"},
        {9, "80"},
        {10, "1025"},
        {11, "00:11:22:33:44:01"},
        {12, "66:77:88:99:AA:BB"},
        {13, "r"}}},
      {{kRecordQQ, 170, Ip(1), MacOf(1), {{"tp", kTp}, {"chatfrom", "12345"}, {"chatto", "x"}, {"remark", "on"}}},
       m_windows.QQ(),
       {{3, "QQ"}, {4, "12345"}, {5, "on"}, {6, "TCP"}, {7, "备份|放行"}, {12, "on"}}},
      {{kRecordGame, 306, Ip(1), MacOf(1), {{"tp", kTp}, {"op", ToAnsi(u"进入")}, {"gname", "g"}, {"gtype", "t"}}},
       m_windows.Game(),
       {{3, "QQ游戏"}, {4, "g"}, {5, "t"}, {6, "TCP"}, {7, "进入"}, {12, ""}}},
      {{kRecordFile,
        180,
        Ip(1),
        MacOf(1),
        {{"tp", kTp}, {"fname", "a.doc"}, {"fcmd", "STOR"}, {"fsize", "5000"}, {"ftype", "up"}}},
       m_windows.UpDown(),
       {{3, "Ftp UpLoad"}, {4, "a.doc STOR"}, {5, "4K"}, {6, "up"}, {7, "TCP"}, {8, "备份|放行"}, {13, ""}}},
      {{kRecordMail,
        10,
        Ip(1),
        MacOf(1),
        {{"tp", kTp},
         {"mfrom", "a@x"},
         {"mto", "b@x"},
         {"mcc", "c@x"},
         {"muncc", "d@x"},
         {"msubject", "s"},
         {"remark", "r"}}},
       m_windows.Mail(),
       {{1, "192.168.0.1"},
        {2, "10.0.0.9"},
        {3, "a@x"},
        {4, "b@x"},
        {5, "c@x"},
        {6, "d@x"},
        {7, "s"},
        {8, "TCP"},
        {9, "备份|放行"},
        {10, "80"},
        {11, "1025"},
        {12, "00:11:22:33:44:01"},
        {13, "66:77:88:99:AA:BB"},
        {14, "r"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record.kind);
    const int before = RowsEverywhere();
    Push(c.record);
    // Each case uses a view of its own, so exactly one row is expected although the cases share
    // machine 1.
    ASSERT_EQ(Rows(c.view, 1), 1);
    EXPECT_EQ(RowsEverywhere(), before + 1);  // no other view and no other machine
    const CColumnTreeItem* row = Row(c.view, 1, 0);
    EXPECT_EQ(row->Text(0), Q("2006-02-28 10:27:26"));
    for (const auto& [column, text] : c.cells) EXPECT_EQ(row->Text(column), Q(text)) << "column " << column;
  }
  // Every view shows its kind's columns.
  EXPECT_EQ(m_windows.Web().Tree().GetColumnCount(), 13);
  // Column 0 counts as well: the last cells checked above are 12 for web and 14 for mail, which
  // makes 13 and 15 columns.
  EXPECT_EQ(m_windows.Mail().Tree().GetColumnCount(), 15);
  EXPECT_EQ(m_windows.Web().Tree().GetColumnWidth(2), 1);
  EXPECT_EQ(m_windows.UpDown().Tree().GetColumnTitle(4), Q("文件名/命令"));
}

TEST_F(LiveViewsTest, TheNinthRecordReplacesTheOldestSlot) {
  CLiveLogView& web = m_windows.Web();
  // Eight slots per machine: records 1 to 8 fill rows 0 to 7, and record 9 goes to (9 - 1) % 8 =
  // row 0. The rows keep their places, so the order on screen is then 9, 2, 3 up to 8.
  for (int i = 1; i <= 9; ++i) Push({kRecordWeb, 10, Ip(2), MacOf(2), {{"tp", kTp}, {"wcon", std::to_string(i)}}});
  ASSERT_EQ(Rows(web, 2), 8);
  EXPECT_EQ(Row(web, 2, 0)->Text(4), "9");
  EXPECT_EQ(Row(web, 2, 1)->Text(4), "2");
  EXPECT_EQ(Row(web, 2, 7)->Text(4), "8");
  // The position moves on by one after the wrap: (10 - 1) % 8 = 1, so record 2 is the next to go
  // and the count stays at 8.
  Push({kRecordWeb, 10, Ip(2), MacOf(2), {{"tp", kTp}, {"wcon", "10"}}});
  EXPECT_EQ(Row(web, 2, 1)->Text(4), "10");
  EXPECT_EQ(Rows(web, 2), 8);
}

TEST_F(LiveViewsTest, TheMachineIsFoundByMacThenByAddress) {
  CLiveLogView& web = m_windows.Web();
  // Calls the view directly to get at HandleRecord's result, which Push does not pass on. When
  // fields are given, content is ignored.
  auto show = [&](uint32_t ip, const Mac& mac, const char* content, FieldList fields = {}) {
    Record record{kRecordWeb, 10, ip, mac, fields.empty() ? FieldList{{"tp", kTp}, {"wcon", content}} : fields};
    return web.HandleRecord(HeaderOf(record), record.fields);
  };
  EXPECT_TRUE(show(Ip(1), MacOf(2), "mac wins"));  // the MAC names machine 2
  EXPECT_EQ(Rows(web, 2), 1);
  EXPECT_EQ(Rows(web, 1), 0);
  EXPECT_TRUE(show(Ip(3), kZeroMac, "zero mac"));  // an all-zero MAC: by address
  EXPECT_EQ(Rows(web, 3), 1);
  EXPECT_TRUE(show(Ip(1), MacOf(77), "unknown mac"));  // an unknown MAC falls back to the address
  // Row 0 of machine 1, since the first record above went to machine 2 despite carrying machine
  // 1's address.
  EXPECT_EQ(Row(web, 1, 0)->Text(4), "unknown mac");

  // Not shown: no matching machine, a deleted or retired machine, a record without "tp".
  const int before = RowsEverywhere();
  // True does not mean that a row was added: a record that is passed over on purpose also returns
  // true, and the unchanged row count tells the difference.
  EXPECT_TRUE(show(Ip(99), MacOf(99), "unknown"));
  EXPECT_TRUE(show(Ip(4), MacOf(4), "deleted"));
  EXPECT_TRUE(show(Ip(5), MacOf(5), "retired"));
  EXPECT_TRUE(show(Ip(1), MacOf(1), "", {{"wcon", "no tp"}}));
  // A bad "tp" drops the record and says so.
  EXPECT_FALSE(show(Ip(1), MacOf(1), "", {{"wcon", "x"}, {"tp", "a/b/c/d/e/6/1"}}));
  EXPECT_EQ(RowsEverywhere(), before);
}

TEST_F(LiveViewsTest, WebColumnsFallBackAndTelnetFillsTheSame) {
  CLiveLogView& web = m_windows.Web();
  Push({kRecordWeb, 10, Ip(1), MacOf(1), {{"tp", kTp}, {"webhost", "www.a.com"}, {"url", "/b"}, {"refer", "R"}}});
  EXPECT_EQ(Row(web, 1, 0)->Text(4), "R");
  EXPECT_EQ(Row(web, 1, 0)->Text(5), "R");
  EXPECT_EQ(Row(web, 1, 0)->Text(12), "www.a.com/b");
  Push({kRecordWeb,
        40,
        Ip(1),
        MacOf(1),
        {{"tp", kTp}, {"telhost", "bbs"}, {"teluser", "guest"}, {"telcmd", "ls"}, {"remark", ""}}});
  EXPECT_EQ(Row(web, 1, 1)->Text(3), "telnet");
  EXPECT_EQ(Row(web, 1, 1)->Text(4), "ls");
  // The empty "remark" is treated like a missing one: host "bbs" and user "guest" are joined
  // without a separator.
  EXPECT_EQ(Row(web, 1, 1)->Text(12), "bbsguest");
}

TEST_F(LiveViewsTest, ChatBehaviourServicesGoToTheChatBehaviourWindow) {
  // The record kind is the chat one throughout, so it is the service number that picks the window;
  // service 140 with the same kind goes to the chat window in the first test.
  for (uint32_t service : {30u, 100u, 110u, 170u}) {
    Push({kRecordChat,
          service,
          Ip(1),
          MacOf(1),
          {{"tp", kTp}, {"chatfrom", "10001"}, {"chatcon", "x"}, {"remark", "rm"}}});
  }
  // The machine is shown there without rows; a missing machine would give -1.
  EXPECT_EQ(Rows(m_windows.Chat(), 1), 0);
  ASSERT_EQ(Rows(m_windows.QQ(), 1), 4);
  const CColumnTreeItem* row = Row(m_windows.QQ(), 1, 1);
  EXPECT_EQ(row->Text(3), "QQ");  // service 100, layout of the chat behaviour window
  EXPECT_EQ(row->Text(4), "10001");
  EXPECT_EQ(row->Text(5), "rm");
  EXPECT_EQ(row->Text(12), "rm");
  EXPECT_EQ(row->Text(7), Q("备份|放行"));
}

TEST_F(LiveViewsTest, BroadcastsReachEveryViewButTheAlarmWindow) {
  Push({kRecordAlarm, 205, Ip(1), MacOf(1), {{"winfo", "alarm"}}});
  // Taken before the broadcasts and compared at the very end, after groups, machines, a clear and
  // a rebuild have gone through the document.
  const QString alarmText = m_windows.Alarms().toPlainText();
  ASSERT_FALSE(alarmText.isEmpty());
  CLogDoc& doc = m_windows.Doc();
  const std::vector<CLogView*> views = doc.LogViews();
  ASSERT_EQ(views.size(), 7u);  // six log views and the statistics view

  doc.AddGroup(7, u"新组");
  doc.AddGroup(7, u"twice");
  doc.RenameGroup(7, u"改名");
  CMachineItem* added = AddMachine(6, 7, MacOf(6));
  doc.AddMachine(*added, 7);
  doc.AddMachine(*added, 7);  // already shown: one item
  CMachineItem* toGroupZero = AddMachine(8, 42, MacOf(8));
  // The item is placed under group 0 instead, as the last check of the loop below expects.
  doc.AddMachine(*toGroupZero, 42);  // no item for group 42
  for (CLogView* view : views) {
    CColumnTreeCtrl& tree = view->Tree();
    ASSERT_NE(tree.FindGroupItem(7), nullptr);
    EXPECT_EQ(tree.FindGroupItem(7)->Text(0), Q("改名"));
    EXPECT_EQ(tree.FindGroupItem(7)->childCount(), 1);
    EXPECT_EQ(tree.FindMachineByIp(Ip(6))->parent(), tree.FindGroupItem(7));
    EXPECT_EQ(tree.FindMachineByIp(Ip(8))->parent(), tree.FindGroupItem(0));
  }

  // An update follows the record's name and MAC.
  added->SetMachineName("renamed");
  m_store.SetMachineMac(added, MacOf(66).bytes);
  doc.UpdateMachine(*added);
  // The machine leaves group 7 before that group is removed further down.
  doc.MoveMachine(*added, 0);
  for (CLogView* view : views) {
    CColumnTreeCtrl& tree = view->Tree();
    ASSERT_NE(tree.FindMachineByMac(MacOf(66).bytes), nullptr);
    EXPECT_TRUE(tree.FindMachineByMac(MacOf(66).bytes)->Text(0).contains(u"renamed"));
    EXPECT_EQ(tree.FindMachineByIp(Ip(6))->parent(), tree.FindGroupItem(0));
  }
  doc.RemoveMachine(*added);
  doc.RemoveGroup(7);
  for (CLogView* view : views) {
    EXPECT_EQ(view->Tree().FindMachineByIp(Ip(6)), nullptr);
    EXPECT_EQ(view->Tree().FindGroupItem(7), nullptr);
  }

  // Clear, then a rebuild that takes only what the machine tree shows.
  doc.ClearViews();
  // A cleared view has lost its root as well, so the AddGroup that follows finds no parent and
  // must do nothing.
  for (CLogView* view : views) EXPECT_EQ(view->Root(), nullptr);
  doc.AddGroup(9, u"no root");  // nothing to add it to
  m_store.MarkMachineDeleted(*m_store.FindMachineByIp(Ip(2)));
  doc.RebuildViews(m_store);
  for (CLogView* view : views) {
    ASSERT_NE(view->Root(), nullptr);
    EXPECT_EQ(view->Tree().FindGroupItem(9), nullptr);
    EXPECT_NE(view->Tree().FindMachineByIp(Ip(1)), nullptr);
    // Machine 2 was marked deleted just above, while 4 and 5 have been deleted and retired since
    // SetUp. Machine 6 was filed under group 7, which this test announces to the views but does
    // not mark as used in the store.
    for (int gone : {2, 4, 5, 6}) EXPECT_EQ(view->Tree().FindMachineByIp(Ip(gone)), nullptr) << gone;
  }
  doc.ExpandDefaultGroup();
  EXPECT_EQ(m_windows.Alarms().toPlainText(), alarmText);
}

TEST_F(LiveViewsTest, AlarmLinesNewestFirstAndEmptiedPastTheLimit) {
  CNoteMessageView& alarms = m_windows.Alarms();
  EXPECT_TRUE(alarms.isReadOnly());
  Push({kRecordAlarm, 10, Ip(1), MacOf(1), {{"winfo", "first"}}});
  Push({kRecordAlarm, 205, Ip(1), MacOf(1), {{"winfo", "second"}}});
  // Service 10 puts the address and MAC before the text, while service 205 shows the text alone.
  // Each line ends in a space and a line break, which leaves an empty last line that LineCount
  // includes.
  EXPECT_EQ(alarms.toPlainText(),
            Q("2006-02-28 10:27:26 second \n2006-02-28 10:27:26 192.168.0.1[00:11:22:33:44:01] first \n"));

  const Record record{kRecordAlarm, 205, Ip(1), MacOf(1), {{"winfo", "n"}}};
  const PacketHeader header = HeaderOf(record);
  // Two alarms and the empty last line make LineCount 3, so i starts at 2, the number of alarms
  // shown. The loop adds 998 more and stops at 1,000. It calls the view directly, without building
  // a packet each time.
  for (int i = alarms.LineCount() - 1; i < CNoteMessageView::kMaxLines; ++i)
    alarms.OnAlarmRecord(header, record.fields);
  EXPECT_EQ(alarms.LineCount(), CNoteMessageView::kMaxLines + 1);  // 1,000 alarm lines and the empty last line
  // The oldest alarm is still at the bottom, so reaching the limit drops nothing yet.
  EXPECT_TRUE(alarms.toPlainText().endsWith(Q("first \n")));
  Push({kRecordAlarm, 205, Ip(1), MacOf(1), {{"winfo", "fresh"}}});
  // The whole text is emptied before the new line is written: the 1,000 earlier alarms go at once
  // instead of one by one, and the record that triggers it is kept.
  EXPECT_EQ(alarms.toPlainText(), Q("2006-02-28 10:27:26 fresh \n"));
  alarms.ClearAlarms();
  EXPECT_EQ(alarms.toPlainText(), "");
}

TEST_F(LiveViewsTest, StatisticsFiguresAfterAPollReply) {
  auto figures = [](CRule* rule, int64_t traffic, int64_t online, int32_t clicks) {
    rule->m_stats.m_nTraffic = traffic;
    rule->m_stats.m_nOnlineTime = online;
    rule->m_stats.m_nClickCount = clicks;
  };
  // 3661000 ms is 3600 + 60 + 1 seconds, shown as one hour, one minute and one second. The ll
  // suffix on the last factor is enough, because 3 * 1024 * 1024 still fits an int.
  figures(m_store.GetGlobalRule(), 3 * 1024 * 1024 * 1024ll + 5 * 1024 * 1024, 3661000, 12);
  figures(m_store.GetGroupRule(0), 2048, 0, 3);  // 0 ms online: the rate over one second
  // 1024 bytes over 2 seconds is 512 B/s, and 512 / 1024 drops to 0 KB/s. The click count of -1 is
  // shown as it is.
  figures(m_store.GetGroupRule(3), 1024, 2000, -1);
  figures(&m_store.FindMachineByIp(Ip(1))->GetOwnRule(), 4096, 4000, 7);
  CNbtInfoView& statistics = m_windows.Statistics();
  m_windows.Doc().AddGroup(120, u"out of range");  // a group index above 99 shows group 0's figures

  statistics.RefreshGroups(m_store);
  CColumnTreeCtrl& tree = statistics.Tree();
  const CColumnTreeItem* root = statistics.Root();
  EXPECT_EQ(root->Text(1), Q("3 G: 5M:0 K"));
  EXPECT_EQ(root->Text(2), Q("1小时:01分钟:01秒"));
  EXPECT_EQ(root->Text(4), "12 ");
  EXPECT_EQ(tree.FindGroupItem(0)->Text(3), Q("2048(B/s),2(KB/s)"));
  EXPECT_EQ(tree.FindGroupItem(3)->Text(3), Q("512(B/s),0(KB/s)"));
  EXPECT_EQ(tree.FindGroupItem(3)->Text(4), "-1 ");
  EXPECT_EQ(tree.FindGroupItem(120)->Text(4), "3 ");
  EXPECT_EQ(tree.GetColumnAlignment(1), CColumnTreeCtrl::kAlignRight);

  // A separate step: RefreshGroups fills the root and the groups, and this call fills the machine
  // rows.
  statistics.RefreshMachines(m_store);
  EXPECT_EQ(tree.FindMachineByIp(Ip(1))->Text(4), "7 ");
  EXPECT_EQ(tree.FindMachineByIp(Ip(1))->Text(3), Q("1024(B/s),1(KB/s)"));
  // A machine that has left the store keeps its figures.
  CMachineManager other;
  other.CreateDefaultGroups();
  statistics.RefreshMachines(other);
  EXPECT_EQ(tree.FindMachineByIp(Ip(1))->Text(4), "7 ");
}

// The windows' side of the dispatcher as the machine tree view will be: records taken into the store, and
// the statistics view refreshed from it.
class StatisticsViews : public FakeViews {
 public:
  StatisticsViews(CMachineManager* store, Log& log, CNbtInfoView& statistics)
      : FakeViews(store, log), m_statistics(statistics) {}
  // Updates the held record with the parts the reply carried. A record whose address is not in the
  // store is dropped; no machine is created for it.
  void OnMachineRecord(const CMachineItem& record, uint32_t carried) override {
    if (CMachineItem* held = store->FindMachineByIp(record.m_dwIp)) TakeCarriedParts(*held, record, carried);
  }
  void RefreshGroups() override { m_statistics.RefreshGroups(*store); }
  void RefreshMachines() override { m_statistics.RefreshMachines(*store); }

 private:
  // Held by reference, so the windows that own the view have to outlive this object; in the test
  // the fixture owns them.
  CNbtInfoView& m_statistics;
};

// Stands in for the connection where replies are handed straight to the dispatcher: whatever the
// dispatcher sends or reports is discarded. Composer() returns a reference, so a real composer is
// kept for it.
class SilentLink : public IReplyLink {
 public:
  CRequestComposer& Composer() override { return m_composer; }
  void SendString(std::string) override {}
  void SetState(uint32_t) override {}
  void ReportLinkStatus(int) override {}

 private:
  CRequestComposer m_composer;
};

TEST_F(LiveViewsTest, StatisticsFromThePollReplies) {
  Log log;
  StatisticsViews views(&m_store, log, m_windows.Statistics());
  SilentLink link;
  AdminStore admin;
  CReplyDispatcher dispatcher(link, views, admin.Objects());
  // index/used/switch mask/traffic/online ms/clicks/...
  dispatcher.Apply(MSG_GROUP_LIST, {{"glist", "-1/1/0/10240/10000/40/x"}, {"glist", "3/1/0/2048/1000/9/x"}});
  // The nine "MI" fields, then traffic, online ms, clicks, online flag and three masks.
  dispatcher.Apply(MSG_ONLINE_LIST, {{"onlist",
                                      "192.168.0.2/00:11:22:33:44:02/192.168.0.2/3/0/0/0/pc2/m/"
                                      "3072/3000/5/1/0/0/0"}});
  CColumnTreeCtrl& tree = m_windows.Statistics().Tree();
  // Index -1 in the group list stands for the global figures, shown at the root: 10240 bytes over
  // 10000 ms is 1024 B/s.
  EXPECT_EQ(m_windows.Statistics().Root()->Text(3), Q("1024(B/s),1(KB/s)"));
  EXPECT_EQ(m_windows.Statistics().Root()->Text(4), "40 ");
  EXPECT_EQ(tree.FindGroupItem(3)->Text(1), Q("0 G: 0M:2 K"));
  EXPECT_EQ(tree.FindGroupItem(3)->Text(4), "9 ");
  EXPECT_EQ(tree.FindMachineByIp(Ip(2))->Text(2), Q("0小时:00分钟:03秒"));
  EXPECT_EQ(tree.FindMachineByIp(Ip(2))->Text(4), "5 ");
  // Machine 1 was not in the reply; the refresh still fills its row, from the untouched zero in
  // the store.
  EXPECT_EQ(tree.FindMachineByIp(Ip(1))->Text(4), "0 ");
}

TEST_F(LiveViewsTest, OpenPageOpensTheSelectedRowsAddress) {
  std::vector<QUrl> opened;
  bool opens = true;
  // The opener is static and so shared by all live views. This one captures locals of the test by
  // reference and has to be reset before the test ends.
  CLiveLogView::SetUrlOpener([&](const QUrl& url) {
    opened.push_back(url);
    return opens;
  });
  CLiveLogView& web = m_windows.Web();
  ASSERT_NE(web.ContextMenu(), nullptr);
  QAction* open = FindById<QAction>(web.ContextMenu(), ids::ID_OPEN_PAGE);
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->text(), Q("打开页面"));
  EXPECT_EQ(m_windows.Chat().ContextMenu(), nullptr);
  // The test continues straight after the signal, so the menu has to open without waiting for a
  // choice; a blocking menu would hold the test here.
  emit web.Tree().customContextMenuRequested(QPoint(5, 5));  // after a right press on the tree
  EXPECT_TRUE(web.ContextMenu()->isVisible());
  web.ContextMenu()->hide();

  Push({kRecordWeb, 10, Ip(1), MacOf(1), {{"tp", kTp}, {"refer", "www.Site.com/Page"}}});
  web.Tree().setCurrentItem(Machine(web, 1));
  open->trigger();  // a machine item has no page
  EXPECT_TRUE(opened.empty());
  web.Tree().setCurrentItem(Row(web, 1, 0));
  open->trigger();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], QUrl(Q("http://www.Site.com/Page")));

  // Nothing that can open the page: a box names it.
  QStringList boxes;
  // Answers the message box in place of a user, who would otherwise have to close it. It also
  // captures a local and is reset below.
  SetMessageBoxResponder([&](const BoxRequest& box) {
    boxes << box.text;
    return QMessageBox::Ok;
  });
  opens = false;
  open->trigger();
  SetMessageBoxResponder({});
  CLiveLogView::SetUrlOpener({});
  EXPECT_EQ(boxes, QStringList{Q("没有程序能打开页面 http://www.site.com/Page。")});
}

TEST_F(LiveViewsTest, FramesCarryTheirCaptionsAndOnlyHideOnClose) {
  const std::vector<CLogChildFrame*> frames = m_windows.Frames();
  // Six live views, the alarm window and the statistics window.
  ASSERT_EQ(frames.size(), 8u);
  EXPECT_EQ(m_windows.FrameOf(&m_windows.Web())->windowTitle(), Q("WEB日志"));
  EXPECT_EQ(m_windows.FrameOf(&m_windows.Alarms())->windowTitle(), Q("实时报警"));
  EXPECT_EQ(m_windows.FrameOf(&m_windows.Statistics())->windowTitle(), Q("实时统计"));
  // A QPointer turns null when its object is deleted, so the check further down can tell a hidden
  // frame from a destroyed one.
  QPointer<CLogChildFrame> frame = m_windows.FrameOf(&m_windows.Game());
  frame->show();
  ASSERT_TRUE(frame->isVisible());
  // False means that the frame refused the close event; it hides itself instead and can be shown
  // again.
  EXPECT_FALSE(frame->close());
  QCoreApplication::processEvents();
  ASSERT_FALSE(frame.isNull());
  EXPECT_FALSE(frame->isVisible());
  frame->show();
  EXPECT_TRUE(frame->isVisible());
  frame->hide();
}

// Measured in the interface font: the column widths are given for a font with 6-pixel digits.
TEST_F(LiveViewsTest, FiguresAndRecordTimesFitTheirColumns) {
  // A cell's text keeps the style's margin on either side; column 0 first holds the item's image with its own
  // margins, behind the indentation of the item's depth.
  const int margin = QApplication::style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1;
  CColumnTreeCtrl& statistics = m_windows.Statistics().Tree();
  // A rate of five digits; 20943 / 1024 is 20.45, hence 20 KB/s.
  const QString rate = Q("20943(B/s),20(KB/s)");
  EXPECT_LE(QFontMetrics(statistics.font()).horizontalAdvance(rate) + 2 * margin, statistics.GetColumnWidth(3));

  Push({kRecordWeb, 10, Ip(1), MacOf(1), {{"tp", kTp}, {"webhost", "www.example.com"}}});
  for (CLiveLogView* view : m_windows.LiveViews()) {
    CColumnTreeCtrl& tree = view->Tree();
    QWidget& frame = *m_windows.FrameOf(view);
    frame.resize(900, 400);
    frame.show();
    // Item rectangles are valid for rows that are laid out, so the frame is shown and the tree
    // expanded before the row is measured.
    tree.expandAll();
    CColumnTreeItem* row = Row(*view, 1, 0);
    // The single record pushed went to the web view; the other views get a row with the same time
    // text put in by hand.
    if (!row) row = tree.SetOrInsertRow(Q("2006-02-28 10:27:26"), 0, Machine(*view, 1), 0);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->Text(0), Q("2006-02-28 10:27:26"));
    // Both positions are relative to the viewport, so the difference is the row's indentation even
    // if the tree is scrolled sideways.
    const int indent = tree.visualItemRect(row).left() - tree.header()->sectionViewportPosition(0);
    // A tree without an icon size of its own reports an invalid one, and the style's small icon
    // size applies.
    const int icon = tree.iconSize().isValid() ? tree.iconSize().width()
                                               : QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
    const int room = tree.GetColumnWidth(0) - indent - (icon + 2 * margin) - 2 * margin;
    EXPECT_LE(QFontMetrics(tree.font()).horizontalAdvance(row->Text(0)), room) << view->objectName().toStdString();
    frame.hide();
  }
}

TEST_F(LiveViewsTest, ScreenshotOfTheWebViewWithLiveRows) {
  for (int i = 0; i < 3; ++i) {
    // Field text travels in the ANSI code page, so Chinese text passes through ToAnsi; the views
    // turn it back, as 进入 shows in the first test.
    Push({kRecordWeb,
          10,
          Ip(1),
          MacOf(1),
          {{"tp", kTp},
           {"webhost", "www.example.com"},
           {"url", "/news/" + std::to_string(i)},
           {"wcon", ToAnsi(u"新闻")},
           {"refer", "www.example.com/news/" + std::to_string(i)}}});
  }
  Push({kRecordWeb, 20, Ip(2), MacOf(2), {{"tp", kTp}, {"refer", "bbs.example.com"}, {"remark", ToAnsi(u"论坛")}}});
  CLiveLogView& web = m_windows.Web();
  web.Tree().expandAll();
  const QString path = SaveScreenshot(*m_windows.FrameOf(&web), "web-view", QSize(1100, 420));
  ASSERT_FALSE(path.isEmpty());
  // A lower bound to catch an empty or broken picture; the contents of the image are not compared.
  EXPECT_GT(QFileInfo(path).size(), 1000);
  m_windows.FrameOf(&web)->hide();
}

}  // namespace
