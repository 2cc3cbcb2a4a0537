// The console's links against the server stand-in over loopback: a login that loads the whole store through
// the worker, the reply queue and the dispatcher; a refused login; a refused connect; a server that closes;
// live records of every kind routed to their sinks.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QtTest/QTest>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/AnsiCodec.h"
#include "common/XMLparse/XmlElement.h"
#include "sim/LiveRecords.h"
#include "sim/SimXml.h"
#include "tests/support/ConsoleLinks.h"
#include "tests/support/LinkTestUtil.h"
#include "tests/support/SimTestClient.h"

namespace {

using Link = CSimServer::Link;

// Runs the real command and event links against a simulated server and compares what the console
// ends up with. The fixture starts the server, then builds a ConsoleLinks on its two ports. A
// login triggers a chain of requests in which the replies fill the console's store, and the event
// link registers part-way through. The tests wait with RunUntil on the server's request log or the
// console's own records, then check order, state and content. DirectCopy builds the expected
// content from the server's data without a link.
constexpr int kLoadTimeoutMs = 20000;

// A null element gives an empty text, so two missing elements compare as equal; the content checks
// in the login test guard against that.
std::string Text(const std::unique_ptr<CXmlElement>& element) {
  std::u16string text;
  if (element) element->ToString(text, false);
  return ToUtf8(text);
}

// element as it travels in an "xml" field, read back.
std::unique_ptr<CXmlElement> OverTheWire(const std::unique_ptr<CXmlElement>& element) {
  // The element must not be null. The list starts empty, so the field just added is the one at
  // index 0.
  FieldList fields;
  AddXmlField(*element, fields);
  return XmlParseBytes(fields[0].value.data(), fields[0].value.size());
}

// The server's data read straight into console objects with the readers and in the order that the load chain
// uses, without any link: what the console should hold after logging in as the super administrator. Hash
// sets filled by the same steps iterate alike, so both copies can be compared by their written text.
struct DirectCopy : AdminStore {
  explicit DirectCopy(CSimData& data) {
    // The default groups come first, so that the rules read further down have groups to go into.
    store.CreateDefaultGroups();
    std::vector<std::string> groupLines;
    data.Store().ListGroups(groupLines);
    settings.ClearLists();
    // The parsed element is a temporary that lives until the end of the statement, long enough for
    // FromXml to read it through the raw pointer.
    settings.FromXml(OverTheWire(SettingsToXml(data.Settings(), groupLines)).get());
    users.RemoveAll();
    users.FromXml(OverTheWire(data.Users().ToXml()).get());
    ports.FromXml(OverTheWire(data.Ports().ToXml()).get());
    accounts.Clear();
    accounts.FromXml(OverTheWire(data.Accounts().ToXml()).get());
    store.GetGlobalRule()->FromXml(OverTheWire(RuleToXml(*data.Store().GetGlobalRule())).get());
    // A group the server does not use is skipped and keeps its default rule, which is what the
    // console should hold for it as well.
    for (int32_t index = 0; index < CSimData::kListedGroups; ++index) {
      if (const CMachineGroup* group = data.UsedGroup(index))
        store.GetGroupRule(index)->FromXml(OverTheWire(RuleToXml(*group)).get());
    }
    store.GetNeverBlocked().FromXml(OverTheWire(data.Store().GetNeverBlocked().ToXml()).get());
    store.GetIdleRanges().FromXml(OverTheWire(data.Store().GetIdleRanges().ToXml()).get());
    for (const CMachineItem* machine : data.ActiveMachines()) {
      store.LoadMachine(*OverTheWire(MachineToXml(*machine)));
      // The addresses are kept as the list of expected machines; the test uses their count and
      // looks up each one in both stores.
      addresses.push_back(machine->m_dwIp);
    }
    // The libraries are read in plain number order here, whereas the console asks for them as 3,
    // 2, 4 to 10 and then 1.
    for (int libtype = 1; libtype <= 10; ++libtype) {
      store.GetWordLibraries().ForLibType(libtype)->FromXml(
          OverTheWire(data.Store().GetWordLibraries().ForLibType(libtype)->ToXml()).get());
    }
  }

  CMachineManager store;
  std::vector<uint32_t> addresses;
};

class LinksIntegration : public testing::Test {
 protected:
  // The server must be running first, because the console is built with the ports it listens on.
  void SetUp() override {
    server_ = StartServer();
    ASSERT_TRUE(server_);
    console_ = std::make_unique<ConsoleLinks>(Server().CommandPort(), Server().EventPort());
  }
  // The console goes first, so its links are shut down while the server still exists.
  void TearDown() override { console_.reset(); }

  CSimServer& Server() { return server_->Server(); }
  ConsoleLinks& Console() { return *console_; }

  // Logs in as the super administrator and waits until the load chain has ended and the event link has
  // registered.
  bool LoadWholeStore() {
    // The two links work on separate connections, so the end of one says nothing about the other.
    // Both requests must be in the server's log before a test goes on.
    Console().Login("admin", "");
    return RunUntil(
        [&] {
          return Logged(Server(), Link::kCommand, MSG_LIBRARIES_LOADED) &&
                 Logged(Server(), Link::kEvent, MSG_EVENT_REGISTER);
        },
        kLoadTimeoutMs);
  }

  std::unique_ptr<CSimServerThread> server_;
  std::unique_ptr<ConsoleLinks> console_;
};

TEST_F(LinksIntegration, LoginLoadsTheWholeStoreWithTheLoadChainInOrder) {
  ASSERT_TRUE(LoadWholeStore());
  ConsoleLinks& console = Console();

  // Ten different requests, then ten for the libraries, then the closing message: 21 entries. The
  // comparison is exact, so a repeated, missing or extra request on the command link fails too.
  std::vector<uint32_t> chain = {MSG_LOGIN,           MSG_GET_SETTINGS,    MSG_GET_USERS,       MSG_GET_PORT_DEFINE,
                                 MSG_GET_ACCOUNTS,    MSG_GET_GLOBAL_RULE, MSG_GET_GROUP_RULES, MSG_GET_ALLOWED_IPS,
                                 MSG_GET_IDLE_RANGES, MSG_GET_MACHINE_LIST};
  chain.insert(chain.end(), 10, MSG_GET_LIBRARY);
  chain.push_back(MSG_LIBRARIES_LOADED);
  EXPECT_EQ(LoggedTypes(Server(), Link::kCommand), chain);
  EXPECT_EQ(LoggedTypes(Server(), Link::kEvent), std::vector<uint32_t>{MSG_EVENT_REGISTER});
  // The server echoes each request's kind, so the replies show the order of the requests.
  EXPECT_EQ(console.libtypes, (std::vector<int32_t>{3, 2, 4, 5, 6, 7, 8, 9, 10, 1}));
  for (const auto& entry : Server().RequestLog()) EXPECT_EQ(entry.outcome, CSimServer::Outcome::kHandled) << entry.type;

  // The event link connected once the group rules had ended (reply 90), and registered after that request.
  const auto endOfRules = std::find(console.log.begin(), console.log.end(), "reply 90");
  ASSERT_NE(endOfRules, console.log.end());
  EXPECT_EQ(std::count(console.log.begin(), console.log.end(), "OnLoggedIn"), 1);
  // The entry right after the reply must be the login event, so nothing else may be logged in
  // between.
  EXPECT_EQ(*std::next(endOfRules), "OnLoggedIn");
  const auto log = Server().RequestLog();
  // Gives the index of the first request of a type in the log shared by both links, which is what
  // makes their order comparable. A type that is absent would give the log's size.
  const auto position = [&](uint32_t type) {
    return std::find_if(log.begin(), log.end(), [&](const auto& entry) { return entry.type == type; }) - log.begin();
  };
  EXPECT_GT(position(MSG_EVENT_REGISTER), position(MSG_GET_GROUP_RULES));

  EXPECT_EQ(console.link.GetState(), CServerLink::kLoggedIn);
  // Must stop the test here, as the next line reads three elements without a check of its own.
  // Later statuses are allowed and not compared.
  ASSERT_GE(console.commandStatuses.size(), 3u);
  EXPECT_EQ(std::vector<int>(console.commandStatuses.begin(), console.commandStatuses.begin() + 3),
            (std::vector<int>{2, 3, 4}));
  EXPECT_TRUE(console.eventStatuses.empty());
  EXPECT_TRUE(console.views.messages.empty());

  const CPurViewManager& rights = *console.store.GetPurView();
  EXPECT_EQ(rights.m_nUserId, 0);
  EXPECT_EQ(rights.GetUserName(), "admin");
  EXPECT_EQ(rights.m_nOPGid, -1);
  EXPECT_EQ(console.link.Composer().SessionUserId(), 0u);

  // The copy needs the server's data to be constructed, so it can only be made inside the
  // callback; the pointer carries it out. It holds its own objects, so the comparisons below do
  // not touch the server's data.
  std::unique_ptr<DirectCopy> copy;
  Server().WithData([&](CSimData& data) { copy = std::make_unique<DirectCopy>(data); });
  // The demo data has something of every kind.
  ASSERT_GT(copy->addresses.size(), 30u);
  EXPECT_EQ(copy->users.GetCount(), 3u);
  EXPECT_GT(copy->accounts.GetCount(), 0u);
  EXPECT_GT(copy->settings.m_Drives.GetCount(), 0u);
  EXPECT_GT(copy->store.GetNeverBlocked().Count(), 0u);
  EXPECT_GT(copy->store.GetIdleRanges().Count(), 0u);

  EXPECT_EQ(Text(SettingsToXml(console.settings, console.settings.m_GroupList)),
            Text(SettingsToXml(copy->settings, copy->settings.m_GroupList)));
  EXPECT_EQ(Text(console.users.ToXml()), Text(copy->users.ToXml()));
  EXPECT_EQ(Text(console.ports.ToXml()), Text(copy->ports.ToXml()));
  EXPECT_EQ(Text(console.accounts.ToXml()), Text(copy->accounts.ToXml()));
  EXPECT_EQ(Text(RuleToXml(*console.store.GetGlobalRule())), Text(RuleToXml(*copy->store.GetGlobalRule())));
  ASSERT_EQ(console.store.GetGroupCount(), copy->store.GetGroupCount());
  // Covers unused groups as well, which must hold the same default rule on both sides.
  for (int32_t index = 0; index < CPolicyStore::kGroupCount; ++index) {
    EXPECT_EQ(Text(RuleToXml(*console.store.GetGroupRule(index))), Text(RuleToXml(*copy->store.GetGroupRule(index))))
        << "group " << index;
  }
  EXPECT_EQ(Text(console.store.GetNeverBlocked().ToXml()), Text(copy->store.GetNeverBlocked().ToXml()));
  EXPECT_EQ(Text(console.store.GetIdleRanges().ToXml()), Text(copy->store.GetIdleRanges().ToXml()));
  for (int libtype = 1; libtype <= 10; ++libtype) {
    CStringLib& library = *console.store.GetWordLibraries().ForLibType(libtype);
    EXPECT_GT(library.Count(), 0u) << libtype;
    EXPECT_EQ(Text(library.ToXml()), Text(copy->store.GetWordLibraries().ForLibType(libtype)->ToXml())) << libtype;
  }
  EXPECT_EQ(console.store.GetMachineCount(), static_cast<int32_t>(copy->addresses.size()));
  // One insertion per machine must have reached the views, so a machine loaded twice or without
  // notice shows up here.
  EXPECT_EQ(console.views.inserted.size(), copy->addresses.size());
  for (uint32_t address : copy->addresses) {
    // Machines are matched by address, so the order in which they were loaded does not matter.
    const CMachineItem* machine = console.store.FindMachineByIp(address);
    ASSERT_TRUE(machine) << IpToString(address);
    EXPECT_EQ(Text(MachineToXml(*machine)), Text(MachineToXml(*copy->store.FindMachineByIp(address))));
  }
}

TEST_F(LinksIntegration, RefusedLoginShowsTheServersTextsInOrderThenAsksForANewLogin) {
  ConsoleLinks& console = Console();
  console.Login("auditor", "wrong");
  // Waiting for the last step lets the next line compare the complete sequence, with both messages
  // shown before the command for a new login is posted.
  ASSERT_TRUE(RunUntil([&] { return !console.log.empty() && console.log.back() == "PostConnectCommand"; }));
  EXPECT_EQ(console.log, (Log{"reply 4", "ShowMessage", "ShowMessage", "PostConnectCommand"}));
  EXPECT_EQ(console.views.messages, (std::vector<std::u16string>{FromUtf8("错误:用户名或密码不正确!"),
                                                                 FromUtf8("请检查用户名和密码后重新登录.")}));
  // The refusal does not drop the connection. The statuses stop at 2, where a successful login
  // goes on to 3 and 4, and no request follows the login.
  EXPECT_EQ(console.link.GetState(), CServerLink::kConnected);
  EXPECT_EQ(console.commandStatuses, std::vector<int>{2});
  EXPECT_EQ(LoggedTypes(Server(), Link::kCommand), std::vector<uint32_t>{MSG_LOGIN});

  // The new login that command 32964 leads to goes through on a fresh connection.
  console.Login("auditor", "auditpass");
  ASSERT_TRUE(RunUntil([&] { return Logged(Server(), Link::kCommand, MSG_LIBRARIES_LOADED); }, kLoadTimeoutMs));
  EXPECT_EQ(console.store.GetPurView()->m_nUserId, 2);
  EXPECT_GT(console.store.GetMachineCount(), 0);
}

TEST_F(LinksIntegration, RefusedConnectMakesFiveAttemptsAndGivesUpOnce) {
  // This console replaces the fixture's one for the test: its command port refuses connections
  // while the event port is the server's. The fixture's console never logs in here, so the request
  // log must stay empty.
  ConsoleLinks console(RefusingPort(), Server().EventPort());
  int attempts = 0;
  // The counting factory and the signal spy are set up before Login, so that the first attempt is
  // already counted.
  console.link.SetTransportFactory(CountingTcpFactory(attempts));
  QSignalSpy givenUp(&console.link, &CServerLink::connectGivenUp);
  console.Login("admin", "");
  ASSERT_TRUE(RunUntil([&] { return givenUp.count() == 1; }));
  // Gives a sixth attempt or a second signal time to appear before the counts are checked.
  QTest::qWait(20);
  EXPECT_EQ(attempts, 5);
  EXPECT_EQ(givenUp.count(), 1);
  EXPECT_EQ(console.commandStatuses, std::vector<int>{0});
  EXPECT_EQ(console.link.GetState(), CServerLink::kDisconnected);
  EXPECT_TRUE(console.log.empty());
  EXPECT_TRUE(Server().RequestLog().empty());
}

TEST_F(LinksIntegration, ServerClosingTheLinksReportsStatusZeroAndFive) {
  ASSERT_TRUE(LoadWholeStore());
  ConsoleLinks& console = Console();
  // Marks where the statuses of the login end, so that only those caused by the closing are
  // compared below.
  const size_t before = console.commandStatuses.size();
  Server().CloseConnections();
  // Each link notices the closing by itself, so the wait covers both: the command link by its
  // state, the event link by its first status.
  ASSERT_TRUE(RunUntil(
      [&] { return console.link.GetState() == CServerLink::kDisconnected && !console.eventStatuses.empty(); }));
  QTest::qWait(20);
  EXPECT_EQ(std::vector<int>(console.commandStatuses.begin() + before, console.commandStatuses.end()),
            std::vector<int>{0});
  EXPECT_EQ(console.eventStatuses, std::vector<int>{5});
  // Losing the connection must not end the worker.
  EXPECT_TRUE(console.link.Worker().IsRunning());
  // What was loaded stays.
  EXPECT_GT(console.store.GetMachineCount(), 0);
}

// Keeps copies of the type and the fields, because the comparisons are made after the call has
// returned.
struct RecordingSink : ILiveRecordSink {
  void OnLiveRecord(const PacketHeader& header, const FieldList& fields) override {
    records.push_back({header.m_dwType, fields});
  }
  std::vector<std::pair<uint32_t, FieldList>> records;
};

TEST_F(LinksIntegration, LiveRecordsOfEveryKindReachTheirSinksAlsoSeveralInOneWrite) {
  // The links hold pointers to these sinks. A std::map does not move its elements when others are
  // added, so the earlier pointers stay valid while the loop fills it.
  std::map<uint32_t, RecordingSink> sinks;
  // The sinks are set before the login, so they are in place when the event link registers.
  for (uint32_t kind : CEventLink::kRoutedKinds) ASSERT_TRUE(Console().events.SetSink(kind, &sinks[kind]));
  ASSERT_TRUE(LoadWholeStore());
  // Uses "at least", so the wait also ends if a record arrives twice; the exact number is checked
  // at the end.
  const auto allHold = [&](size_t count) {
    return std::all_of(sinks.begin(), sinks.end(),
                       [&](const auto& entry) { return entry.second.records.size() >= count; });
  };

  // One record of each kind, each in a write of its own.
  for (uint32_t kind : CLiveRecordMaker::kKinds) ASSERT_TRUE(Server().PushLiveRecord(kind));
  ASSERT_TRUE(RunUntil([&] { return allHold(1); }));

  // Then every kind in one write, with a 4995 and an unknown kind among them.
  std::map<uint32_t, FieldList> sent;
  std::string burst;
  Server().WithData([&](CSimData& data) {
    CLiveRecordMaker maker(7);
    CRequestComposer composer;
    const std::vector<CMachineItem*> machines = data.ActiveMachines();
    for (uint32_t kind : CLiveRecordMaker::kKinds) {
      LiveRecord record;
      ASSERT_TRUE(maker.Make(kind, machines, record));
      std::string packet;
      ASSERT_GT(PackLiveRecord(composer, record, packet), 0u);
      // The packets are joined without anything between them, so the receiver has to find the
      // borders itself.
      burst += packet;
      // Saved before the record's kind is changed below, since the same record is packed again for
      // the dropped kinds.
      sent[kind] = record.fields;
      // Both extra packets carry the game record's fields under another kind and follow directly
      // on the real one. If they upset the reading, the kinds behind them in the burst would not
      // arrive.
      if (kind == MSG_LOG_GAME) {
        for (uint32_t dropped : {4995u, 4931u}) {
          record.kind = dropped;
          ASSERT_GT(PackLiveRecord(composer, record, packet), 0u);
          burst += packet;
        }
      }
    }
  });
  Server().PushEvent(burst);
  ASSERT_TRUE(RunUntil([&] { return allHold(2); }));
  QTest::qWait(20);
  // Exactly two records per sink: one from the single writes and one from the burst. A dropped
  // kind that reached a sink would make it three.
  for (const auto& [kind, sink] : sinks) {
    ASSERT_EQ(sink.records.size(), 2u) << kind;
    for (const auto& [type, fields] : sink.records) EXPECT_EQ(type, kind);
    // Only the second record is compared by content, because the test made that one itself; the
    // first was made by the server.
    EXPECT_EQ(sink.records[1].second, sent[kind]) << kind;
  }
}

}  // namespace
