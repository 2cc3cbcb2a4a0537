// The server stand-in over loopback, spoken to by a client made of the packet codec alone: logins, the whole
// load chain parsed with the data-model classes, the polls, the edits and their rights, and the live records.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <QThread>

#include <algorithm>
#include <regex>
#include <set>

#include "common/AccountManager.h"
#include "common/AnsiCodec.h"
#include "common/MachineManager.h"
#include "common/PortDefine.h"
#include "common/SettingsMgr.h"
#include "common/TextHelpers.h"
#include "common/UserManager.h"
#include "common/WordLibraries.h"
#include "sim/DemoData.h"
#include "sim/PasswordDigest.h"
#include "sim/SimData.h"
#include "sim/SimXml.h"
#include "tests/support/SimTestClient.h"
#include "tests/support/XmlSame.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::SizeIs;
using Link = CSimServer::Link;
using Outcome = CSimServer::Outcome;

namespace {

// Packets carry the server's texts in the ANSI code page while the literals here are UTF-8, so
// every expected or sent Chinese text has to pass through this before it is compared or composed.
std::string Ansi(std::string_view utf8) { return ToAnsi(FromUtf8(utf8)); }
// An address that cannot be parsed turns into 0 and does not fail by itself. A typing error in a
// test therefore shows up as a lookup that finds nothing.
uint32_t Ip(const char* dotted) { return ParseIp(dotted).value_or(0); }

// The same content, with the sets' values (v="a/b", v="a/b;c/d", a filter's words cv="a/b") and the children in
// any order: the store keeps its sets unordered, so a set read back lists them in an order of its own.
::testing::AssertionResult SameContent(const CXmlElement* expected, const CXmlElement* actual) {
  if (!expected || !actual) return ::testing::AssertionFailure() << "null element";
  // Brings one element to a comparable text: the canonical form, with each v or cv value split,
  // sorted and written with a bar after every piece. For example v="b/a" becomes v="a|b|", and
  // v="c/d;a/b" becomes v="a/b|c/d|". Everything outside these attributes is copied as it is, so
  // any other difference still makes the texts differ.
  auto text = [](const CXmlElement& element) {
    std::string out = ToUtf8(xmltest::Canonical(element, true));
    // The leading space ties the match to the start of an attribute name. Without it, an attribute
    // whose longer name merely ends in v would have its value sorted too.
    static const std::regex set(R"re( (c?v)="([^"]*)")re");
    std::string sorted;
    auto from = out.cbegin();
    // The matches are iterators into out, so out must not change while the loop runs. Each turn
    // continues behind the last match, and the tail after the final match is added by the return
    // below.
    for (std::smatch m; std::regex_search(from, out.cend(), m, set); from = m.suffix().first) {
      std::vector<std::string> values;
      std::string value = m[2];
      // The test is <= and not <, so an empty value still gives one empty piece and a trailing
      // separator gives one more: "a/" yields "a" and "", while "a" yields just "a". The two
      // therefore stay different after sorting.
      for (size_t start = 0, end; start <= value.size(); start = end + 1) {
        // One semicolon anywhere makes the value a list of pairs, and only the semicolons split
        // it. In "a/b;c/d" the pairs may change places, but the order inside a pair still counts.
        end = value.find(value.find(';') == std::string::npos ? '/' : ';', start);
        if (end == std::string::npos) end = value.size();
        values.push_back(value.substr(start, end - start));
      }
      std::sort(values.begin(), values.end());
      // m[0] begins at the space that the pattern matched, so the copied stretch ends before it
      // and the space has to be written again.
      sorted += std::string(from, m[0].first) + " " + m[1].str() + "=\"";
      for (const std::string& v : values) sorted += v + "|";
      sorted += "\"";
    }
    return sorted + std::string(from, out.cend());
  };
  const std::string a = text(*expected), b = text(*actual);
  if (a == b) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected " << a << "\n  actual " << b;
}

// googletest builds a new fixture for each test, so each one has its own server, on its own free
// ports, with freshly filled data. Edits made in one test cannot reach another, and the tests may
// count on the demo data's exact numbers.
class SimServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = StartServer();
    // A fatal failure in SetUp keeps the test body from running. That is why Server() can use
    // server_ without looking for null.
    ASSERT_TRUE(server_);
  }
  CSimServer& Server() { return server_->Server(); }
  quint16 CommandPort() { return Server().CommandPort(); }
  quint16 EventPort() { return Server().EventPort(); }

  // A client logged in as a built-in user.
  std::unique_ptr<TestClient> LoggedIn(std::string_view name = "admin", std::string_view password = "") {
    // Null stands for a failed connection as well as a refused login, so callers assert the result
    // before using it. After success the client's userId and its composer both hold the id that
    // the server granted.
    auto client = std::make_unique<TestClient>();
    if (!client->Connect(CommandPort()) || !client->Login(name, password)) return nullptr;
    return client;
  }
  // The log must hold at least one entry, because back() on an empty container is undefined. The
  // server runs on its own thread, so a test must first wait for it to take the request: through a
  // reply, a timed-out Next, or the polling in Registered.
  Outcome LastOutcome() { return Server().RequestLog().back().outcome; }

  std::unique_ptr<CSimServerThread> server_;
};

TEST_F(SimServerTest, LoginWithTheRightDigestGetsTheRightsRecordWithoutTheDigest) {
  TestClient client;
  ASSERT_TRUE(client.Connect(CommandPort()));
  client.SendLogin("manager1", "group1pass");

  auto reply = client.Next();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->type(), MSG_LOGIN_OK);
  CPurViewManager granted;
  ASSERT_TRUE(granted.FromXml(reply->Xml().get()));
  EXPECT_EQ(granted.GetUserName(), "manager1");
  // The id 1 and the group 1 checked here are the values that later tests write by hand into
  // manager1's requests.
  EXPECT_EQ(granted.m_nUserId, 1);
  EXPECT_EQ(granted.m_nOPGid, 1);
  EXPECT_EQ(granted.m_bSetRule, 1);
  EXPECT_EQ(granted.m_bReadLog, 1);
  EXPECT_EQ(granted.GetPassword(), "");
}

TEST_F(SimServerTest, BadLoginsAreRefusedWithTheErrorTextsInOrderAndANewLoginSucceeds) {
  struct Case {
    const char* name;
    const char* password;
  };
  // The cases are a wrong password, an empty one where one is set, an unknown name, an empty name,
  // and a name in the wrong letter case. "admin" with an empty password is a good login, so the
  // last case fails on the name alone. The number of cases matters too: the connection is expected
  // to be closed after the fifth, so removing one breaks the check behind the loop.
  const Case cases[] = {{"admin", "wrong"}, {"manager1", ""}, {"nobody", ""}, {"", ""}, {"Admin", ""}};
  TestClient client;
  ASSERT_TRUE(client.Connect(CommandPort()));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(client.Login(c.name, c.password));
  }
  EXPECT_FALSE(client.Connected()) << "five wrong logins close the connection";

  TestClient second;
  ASSERT_TRUE(second.Connect(CommandPort()));
  // Only the letter case differs from the right password, so the digest has to depend on it.
  second.SendLogin("auditor", "AUDITPASS");
  auto refused = second.Next();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->type(), MSG_LOGIN_REFUSED);
  EXPECT_THAT(refused->All("errstr"),
              ElementsAre(Ansi("错误:用户名或密码不正确!"), Ansi("请检查用户名和密码后重新登录.")));
  EXPECT_TRUE(second.Login("auditor", "auditpass"));
  // The types are picked by this client's local port, so the five attempts on the first connection
  // are not counted. Two logins on one port show that a refusal leaves the connection open for
  // another try.
  EXPECT_THAT(Server().RequestTypes(second.LocalPort(), Link::kCommand), ElementsAre(MSG_LOGIN, MSG_LOGIN));
}

TEST_F(SimServerTest, RequestsBeforeLoginOrWithAnotherUsersIdGetNothing) {
  TestClient client;
  ASSERT_TRUE(client.Connect(CommandPort()));
  client.Session(MSG_GET_SETTINGS);  // not logged in yet
  // The wait does two jobs: it shows that no answer comes, and it gives the server time to log the
  // refusal before the outcome is read.
  EXPECT_FALSE(client.Next(200));
  EXPECT_EQ(LastOutcome(), Outcome::kRefused);

  ASSERT_TRUE(client.Login("manager1", "group1pass"));
  std::string packet;
  // The user id reaches a packet in two ways: session commands take it from the composer, while
  // the rule request gets it as an argument. Both are tried with the wrong id, and one wait covers
  // both packets.
  client.composer.SetSessionUserId(0);  // the administrator's id on manager1's connection
  client.composer.ComposeSessionCommand(MSG_GET_USERS, packet);
  client.Send(packet);
  client.composer.ComposeGetGlobalRule(0, packet);
  client.Send(packet);
  EXPECT_FALSE(client.Next(200));
  EXPECT_EQ(LastOutcome(), Outcome::kRefused);

  // The same request with the user's own id is answered on the same connection, so the refusals
  // above have not ended the session. The composer still holds 0 at this point, which does not
  // matter because the id is passed here.
  client.composer.ComposeGetGlobalRule(1, packet);
  client.Send(packet);
  auto reply = client.Next();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->type(), MSG_GLOBAL_RULE);
}

// Walks the load chain the way the console does and reads every reply into a fresh console store.
TEST_F(SimServerTest, TheLoadChainDeliversTheDemoDataInOrder) {
  // The demo data set as the server loads it: what every reply of the chain must carry.
  CSimData demo;
  // StartServer makes the same two calls in the same order. The comparison rests on FillDemoData
  // giving equal data each time; a random value in it would make this test fail.
  FillDemoData(demo);
  AddBuiltInUsers(demo.Users());
  std::vector<int32_t> usedGroups;
  // The indices are gathered in ascending order, and the settings' group list and the rule replies
  // are later compared with them position by position.
  for (int32_t index = 0; index < CSimData::kListedGroups; ++index)
    if (demo.UsedGroup(index)) usedGroups.push_back(index);
  ASSERT_GE(usedGroups.size(), 2u);

  auto client = LoggedIn();
  ASSERT_TRUE(client);
  // The checks in here are EXPECT because an ASSERT returns without a value, which a lambda
  // returning a Reply cannot do. A missing packet gives an empty Reply, whose Xml() is null.
  auto expect = [&](uint32_t type) {
    auto reply = client->Next();
    EXPECT_TRUE(reply);
    if (!reply) return Reply{};
    EXPECT_EQ(reply->type(), type);
    return *reply;
  };

  client->Session(MSG_GET_SETTINGS);
  CSettingsMgr settings;
  ASSERT_TRUE(settings.FromXml(expect(MSG_SETTINGS).Xml().get()));
  const CSettingsMgr& served = demo.Settings();
  EXPECT_EQ(settings.m_General.LogSaveData, served.m_General.LogSaveData);
  EXPECT_EQ(settings.m_Network.strComIP, served.m_Network.strComIP);
  EXPECT_EQ(settings.m_SubNets.Count(), served.m_SubNets.Count());
  ASSERT_EQ(settings.m_Drives.GetCount(), served.m_Drives.GetCount());
  for (size_t i = 0; i < settings.m_Drives.GetCount(); ++i) {
    EXPECT_EQ(settings.m_Drives.m_Drives[i].m_Name, served.m_Drives.m_Drives[i].m_Name);
    EXPECT_EQ(settings.m_Drives.m_Drives[i].m_u64FreeSpaceSize, served.m_Drives.m_Drives[i].m_u64FreeSpaceSize);
  }
  EXPECT_EQ(settings.m_AdapterList, served.m_AdapterList);
  // The whole machine first, then each used group: its index, no rule text and its name.
  ASSERT_THAT(settings.m_GroupList, SizeIs(usedGroups.size() + 1));
  EXPECT_EQ(settings.m_GroupList[0], "-1 [] All Machine");
  for (size_t i = 0; i < usedGroups.size(); ++i)
    EXPECT_EQ(settings.m_GroupList[i + 1],
              std::to_string(usedGroups[i]) + " [] " + demo.Store().GetGroupRule(usedGroups[i])->GetName());

  client->Session(MSG_GET_USERS);
  CUserManager users;
  ASSERT_TRUE(users.FromXml(expect(MSG_USERS).Xml().get()));
  // The temporaries that own the two trees live to the end of the full expression, so the raw
  // pointers stay valid while SameContent reads them.
  EXPECT_TRUE(SameContent(demo.Users().ToXml().get(), users.ToXml().get()));
  std::shared_ptr<CPurViewManager> auditor;
  ASSERT_TRUE(users.FindByName("auditor", auditor));
  // Unlike the login reply, the user list sent to the administrator does carry the digests.
  EXPECT_EQ(auditor->GetPassword(), PasswordDigest(kBuiltInUsers[2].password));
  EXPECT_EQ(users.NewUserId(), demo.Users().NewUserId());

  client->Session(MSG_GET_PORT_DEFINE);
  CPortDefine ports;
  ASSERT_TRUE(ports.FromXml(expect(MSG_PORT_DEFINE).Xml().get()));
  EXPECT_TRUE(SameContent(demo.Ports().ToXml().get(), ports.ToXml().get()));

  client->Session(MSG_GET_ACCOUNTS);
  CAccountManager accounts;
  ASSERT_TRUE(accounts.FromXml(expect(MSG_ACCOUNTS).Xml().get()));
  EXPECT_TRUE(SameContent(demo.Accounts().ToXml().get(), accounts.ToXml().get()));

  CMachineManager store;
  // From here on the requests go out through Command, which passes the user id with each call. The
  // ones above use Session, which relies on the id that Login stored in the composer.
  client->Command(MSG_GET_GLOBAL_RULE);
  ASSERT_TRUE(store.GetGlobalRule()->FromXml(expect(MSG_GLOBAL_RULE).Xml().get()));
  EXPECT_TRUE(SameContent(RuleToXml(*demo.Store().GetGlobalRule()).get(), RuleToXml(*store.GetGlobalRule()).get()));

  client->Command(MSG_GET_GROUP_RULES);
  std::vector<int32_t> groups;
  // The number of rule sets is not announced, so only the end packet leaves the loop normally. A
  // packet of another type, or none in time, stops the whole test at an ASSERT.
  for (;;) {
    auto reply = client->Next();
    ASSERT_TRUE(reply);
    if (reply->type() == MSG_GROUP_RULES_END) break;
    ASSERT_EQ(reply->type(), MSG_GROUP_RULE);
    ASSERT_EQ(reply->fields.front().key, "gid") << "the group index comes ahead of its rule set";
    const int32_t gid = std::stoi(*reply->Find("gid"));
    groups.push_back(gid);
    ASSERT_TRUE(store.GetGroupRule(gid)->FromXml(reply->Xml().get()));
    EXPECT_TRUE(
        SameContent(RuleToXml(*demo.Store().GetGroupRule(gid)).get(), RuleToXml(*store.GetGroupRule(gid)).get()))
        << gid;
  }
  EXPECT_THAT(groups, ElementsAreArray(usedGroups));

  client->Command(MSG_GET_ALLOWED_IPS);
  ASSERT_TRUE(store.GetNeverBlocked().FromXml(expect(MSG_ALLOWED_IPS).Xml().get()));
  EXPECT_TRUE(SameContent(demo.Store().GetNeverBlocked().ToXml().get(), store.GetNeverBlocked().ToXml().get()));
  client->Command(MSG_GET_IDLE_RANGES);
  ASSERT_TRUE(store.GetIdleRanges().FromXml(expect(MSG_IDLE_RANGES).Xml().get()));
  EXPECT_TRUE(SameContent(demo.Store().GetIdleRanges().ToXml().get(), store.GetIdleRanges().ToXml().get()));

  client->Command(MSG_GET_MACHINE_LIST);
  // Until also returns when packets stop coming, without the last one having arrived. The machine
  // count checked below is what would reveal a list cut short.
  for (const Reply& reply : client->Until(MSG_MACHINE_LIST_LAST)) {
    for (const auto& field : reply.fields) {
      ASSERT_EQ(field.key, "xml");
      ASSERT_TRUE(store.LoadMachine(*XmlParseBytes(field.value.data(), field.value.size())));
    }
  }
  const std::vector<CMachineItem*> machines = demo.ActiveMachines();
  EXPECT_EQ(store.GetMachineCount(), static_cast<int>(machines.size()));
  for (const CMachineItem* machine : machines) {
    const CMachineItem* loaded = store.FindMachineByIp(machine->m_dwIp);
    ASSERT_TRUE(loaded) << machine->GetMachineName();
    // The pointers are compared, not the contents: the lookup by MAC and the one by address must
    // reach the same item in the store.
    EXPECT_EQ(store.FindMachineByMac(machine->m_mac), loaded);
    EXPECT_EQ(loaded->GetMachineName(), machine->GetMachineName());
    EXPECT_EQ(loaded->GetMarkName(), machine->GetMarkName());
    EXPECT_EQ(loaded->m_nGroup, machine->m_nGroup);
    EXPECT_EQ(loaded->m_dwBoundIp, machine->m_dwBoundIp);
    EXPECT_EQ(loaded->GetOwnRule().m_nSwitchMask, machine->GetOwnRule().m_nSwitchMask);
    EXPECT_EQ(loaded->GetOwnRule().GetBandWidth().GetSlot(0).m_nEnabled,
              machine->GetOwnRule().GetBandWidth().GetSlot(0).m_nEnabled);
  }

  // The requests in the order sent above, starting with the login made by LoggedIn. The loop adds
  // ten library requests and the closing command follows, so 21 entries are expected; a request
  // added to the chain has to be added here as well.
  std::vector<uint32_t> chain = {MSG_LOGIN,           MSG_GET_SETTINGS,    MSG_GET_USERS,       MSG_GET_PORT_DEFINE,
                                 MSG_GET_ACCOUNTS,    MSG_GET_GLOBAL_RULE, MSG_GET_GROUP_RULES, MSG_GET_ALLOWED_IPS,
                                 MSG_GET_IDLE_RANGES, MSG_GET_MACHINE_LIST};
  for (int libtype : {3, 2, 4, 5, 6, 7, 8, 9, 10, 1}) {
    std::string packet;
    client->composer.ComposeGetLibrary(0, libtype, packet);
    client->Send(packet);
    const Reply reply = expect(MSG_LIBRARY);
    EXPECT_EQ(*reply.Find("libtype"), std::to_string(libtype));
    CStringLib* library = store.GetWordLibraries().ForLibType(libtype);
    // A library travels in the field "libxml", not in the "xml" field that Xml() reads by default.
    ASSERT_TRUE(library->FromXml(reply.Xml("libxml").get()));
    // Without this check, two empty libraries would pass the comparison below as equal.
    EXPECT_GT(library->Count(), 1u) << libtype;
    EXPECT_TRUE(SameContent(demo.Store().GetWordLibraries().ForLibType(libtype)->ToXml().get(), library->ToXml().get()))
        << libtype;
    chain.push_back(MSG_GET_LIBRARY);
  }
  client->Command(MSG_LIBRARIES_LOADED);
  chain.push_back(MSG_LIBRARIES_LOADED);
  EXPECT_FALSE(client->Next(200)) << "the end of the chain is not answered";
  EXPECT_THAT(Server().RequestTypes(client->LocalPort(), Link::kCommand), ElementsAreArray(chain));
  for (const auto& entry : Server().RequestLog()) EXPECT_EQ(entry.outcome, Outcome::kHandled) << entry.type;
}

TEST_F(SimServerTest, UnknownLibrariesFailAndNonAdministratorsSeeOnlyThemselves) {
  auto client = LoggedIn("auditor", "auditpass");
  ASSERT_TRUE(client);
  std::string packet;
  // The load chain asks for the types 1 to 10, so 11 is just past the end. It gets a failure
  // packet, whereas a request with the wrong user id gets silence.
  client->composer.ComposeGetLibrary(2, 11, packet);
  client->Send(packet);
  auto failed = client->Next();
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->type(), MSG_LIBRARY_FAILED);

  client->Session(MSG_GET_USERS);
  auto reply = client->Next();
  ASSERT_TRUE(reply);
  CUserManager users;
  ASSERT_TRUE(users.FromXml(reply->Xml().get()));
  ASSERT_EQ(users.GetCount(), 1u);
  std::shared_ptr<CPurViewManager> self;
  ASSERT_TRUE(users.GetAt(0, self));
  EXPECT_EQ(self->GetUserName(), "auditor");
}

TEST_F(SimServerTest, PollsGiveTheOnlineListAndTheGroupList) {
  auto client = LoggedIn();
  ASSERT_TRUE(client);
  client->Command(MSG_GET_ONLINE_LIST);
  size_t lines = 0, online = 0;
  // Until stops at the first MSG_ONLINE_LIST, which closes the list. When the list needs several
  // packets, as in the large test below, the earlier ones carry another type.
  for (const Reply& reply : client->Until(MSG_ONLINE_LIST)) {
    for (const auto& line : reply.All("onlist")) {
      CMachineItem record(nullptr);
      ASSERT_TRUE(record.ParseFromString(line)) << line;
      ++lines;
      online += record.m_nOnline == 1;
    }
  }
  // The same 38 comes back as the last part of the entry for -1 in the group list, so a change in
  // the number of demo machines has to be made in both places.
  EXPECT_EQ(lines, 38u);
  EXPECT_GT(online, 20u);

  client->Command(MSG_GET_GROUP_LIST);
  auto reply = client->Next();
  ASSERT_TRUE(reply);
  ASSERT_EQ(reply->type(), MSG_GROUP_LIST);
  const auto glist = reply->All("glist");
  ASSERT_THAT(glist, SizeIs(7));
  std::vector<std::string> parts;
  SplitFields(glist[0], parts);
  ASSERT_THAT(parts, SizeIs(7));
  EXPECT_EQ(parts[0], "-1");
  EXPECT_EQ(parts[6], "38");
  // Emptied first so that nothing from the whole-machine entry can be left among the parts. That
  // entry takes position 0, which puts group 1 at position 2.
  parts.clear();
  SplitFields(glist[2], parts);
  EXPECT_EQ(parts[0], "1");
  EXPECT_EQ(parts[1], "1");
}

TEST_F(SimServerTest, GroupsAreAddedAndDeletedWithRepliesToEverySession) {
  auto admin = LoggedIn();
  auto other = LoggedIn("auditor", "auditpass");
  ASSERT_TRUE(admin && other);
  std::string packet;
  admin->composer.ComposeAddGroup(0, u"新组", packet);
  admin->Send(packet);
  // Both sessions must hear of the new group, the one that asked and the one that did not. The
  // index 6 checked here is written by hand in the move and the deletion that follow.
  for (TestClient* client : {admin.get(), other.get()}) {
    auto added = client->Next();
    ASSERT_TRUE(added);
    EXPECT_EQ(added->type(), MSG_GROUP_ADDED);
    EXPECT_EQ(*added->Find("gname"), Ansi("新组"));
    EXPECT_EQ(*added->Find("gid"), "6");
  }

  // Puts a machine into the new group, so that deleting the group has something to send back to
  // group 0. The move itself is not answered: the next packet the administrator reads is the one
  // for the deletion.
  admin->composer.ComposeMoveMachine(0, u"192.168.1.30", u"00:1E:4F:01:00:1E", 1, 6, packet);
  admin->Send(packet);
  admin->composer.ComposeDeleteGroup(0, 6, packet);
  admin->Send(packet);
  auto deleted = admin->Next();
  ASSERT_TRUE(deleted);
  EXPECT_EQ(deleted->type(), MSG_GROUP_DELETED);
  EXPECT_EQ(*deleted->Find("gid"), "6");
  EXPECT_EQ(other->Next()->type(), MSG_GROUP_DELETED);
  Server().WithData([](CSimData& data) {
    EXPECT_EQ(data.FindActiveByIp(Ip("192.168.1.30"))->m_nGroup, 0) << "the machines of a deleted group go to 0";
    EXPECT_FALSE(data.UsedGroup(6));
  });

  // Group 0 takes in the machines of deleted groups and cannot be deleted itself. The reply is the
  // same error packet that a user without the right gets.
  admin->composer.ComposeDeleteGroup(0, 0, packet);
  admin->Send(packet);
  auto refused = admin->Next();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->type(), MSG_ERROR_20);

  other->composer.ComposeAddGroup(2, u"auditor's", packet);
  other->Send(packet);
  auto denied = other->Next();
  ASSERT_TRUE(denied);
  EXPECT_EQ(denied->type(), MSG_ERROR_20);
  EXPECT_EQ(LastOutcome(), Outcome::kRefused);
  // A refused addition is answered to its sender alone, so the administrator's session must stay
  // quiet.
  EXPECT_FALSE(admin->Next(200));
}

TEST_F(SimServerTest, MachineEditsAreAppliedWithinTheUsersGroups) {
  auto manager = LoggedIn("manager1", "group1pass");
  ASSERT_TRUE(manager);
  std::string packet;
  manager->composer.ComposeAddMachine(1, Ip("192.168.1.36"), u"00:1E:4F:01:09:24", u"cw-pc07.example.com", 1, packet);
  manager->Send(packet);
  auto info = manager->Next();
  ASSERT_TRUE(info);
  ASSERT_EQ(info->type(), MSG_MACHINE_INFO);
  EXPECT_EQ(*info->Find("ip"), "192.168.1.36");
  EXPECT_EQ(*info->Find("mac"), "00:1E:4F:01:09:24");
  EXPECT_EQ(*info->Find("gid"), "1");
  // Only the part of the host name before the first dot is kept: "cw-pc07.example.com" becomes
  // "cw-pc07".
  EXPECT_EQ(*info->Find("host"), "cw-pc07");

  // The mark name changes and the machine takes a new address; the MAC finds it.
  manager->composer.ComposeModifyMachine(1, 1, Ip("192.168.1.37"), Ip("192.168.1.37"), u"00:1E:4F:01:09:24", "cw-pc07",
                                         Ansi("新员工"), packet);
  manager->Send(packet);
  // Gives group 1 the switch mask 42. Neither this nor the machine change before it is answered,
  // so the next packet read is the refusal for group 2.
  manager->composer.ComposeSimpleRule(1, 20, 1, 42, packet);
  manager->Send(packet);
  manager->composer.ComposeSimpleRule(1, 20, 2, 42, packet);  // another group
  manager->Send(packet);
  auto denied = manager->Next();
  ASSERT_TRUE(denied);
  EXPECT_EQ(denied->type(), MSG_ERROR_20);

  FieldList rules;
  AddStringField("srule", "00:1E:4F:01:09:24/192.168.1.37/7", rules);
  AddStringField("srule", "00:1E:4F:02:00:28/192.168.1.40/7", rules);  // group 2
  manager->composer.PackMessage(rules, packet, MSG_SET_MACHINE_RULE);
  manager->Send(packet);
  EXPECT_EQ(manager->Next()->type(), MSG_ERROR_20);

  manager->composer.ComposeDeleteMachine(1, Ip("192.168.1.30"), u"00:1E:4F:01:00:1E", packet);
  manager->Send(packet);
  // A successful deletion has no reply to wait for. The group list request is sent behind it on
  // the same connection, so its answer shows that the deletion has been taken before the data is
  // examined.
  manager->Command(MSG_GET_GROUP_LIST);
  EXPECT_EQ(manager->Next()->type(), MSG_GROUP_LIST);

  Server().WithData([](CSimData& data) {
    EXPECT_FALSE(data.FindActiveByIp(Ip("192.168.1.36")));
    const CMachineItem* moved = data.FindActiveByIp(Ip("192.168.1.37"));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->GetMarkName(), Ansi("新员工"));
    EXPECT_EQ(moved->GetOwnRule().m_nSwitchMask, 7);
    EXPECT_EQ(data.Store().GetGroupRule(1)->m_nSwitchMask, 42);
    EXPECT_NE(data.Store().GetGroupRule(2)->m_nSwitchMask, 42);
    EXPECT_NE(data.FindActiveByIp(Ip("192.168.1.40"))->GetOwnRule().m_nSwitchMask, 7);
    EXPECT_FALSE(data.FindActiveByIp(Ip("192.168.1.30"))) << "deleted";
  });
}

TEST_F(SimServerTest, SavedSettingsAndAdvancedRulesAreEchoed) {
  auto admin = LoggedIn();
  ASSERT_TRUE(admin);
  CSettingsMgr settings;
  settings.m_General.LogSaveData = 30;
  settings.m_General.LogPath = u"E:\\Logs";
  std::string packet;
  // Sends just the general section, with two fields set and LibPath still empty. The reply has to
  // combine the new values with the folder that the server already had.
  admin->composer.ComposeSettingsXml(*settings.GeneralToXml(), 0, packet);
  admin->Send(packet);
  auto update = admin->Next();
  ASSERT_TRUE(update);
  ASSERT_EQ(update->type(), MSG_SETTINGS_UPDATE);
  CSettingsMgr echoed;
  ASSERT_TRUE(echoed.FromXml(update->Xml().get()));
  EXPECT_EQ(echoed.m_General.LogSaveData, 30u);
  EXPECT_EQ(echoed.m_General.LogPath, u"E:\\Logs");
  EXPECT_EQ(echoed.m_General.LibPath, u"D:\\ZAVODE\\LibPath") << "folders left empty keep the server's";

  CAdvRuleManager rules(nullptr);
  auto rule = std::make_unique<CAdvRule>(nullptr);
  rule->m_strName = "night";
  // The manager owns the rule from here on and the local pointer is null afterwards, so the name
  // has to be set before this line.
  rules.Add(std::move(rule));
  admin->composer.ComposeAdvancedRule(0, 20, 3, *rules.ToXml(), packet);
  admin->Send(packet);
  auto echo = admin->Next();
  ASSERT_TRUE(echo);
  ASSERT_EQ(echo->type(), MSG_ADVANCED_RULE);
  EXPECT_EQ(*echo->Find("rtype"), "20");
  EXPECT_EQ(*echo->Find("rid"), "3");
  CAdvRuleManager read(nullptr);
  ASSERT_TRUE(read.FromXml(echo->Xml().get()));
  EXPECT_EQ(read.Count(), 1u);
  // The rule was saved as "night", so finding it under capitals shows that the lookup ignores
  // letter case.
  EXPECT_TRUE(read.FindByName("NIGHT"));

  admin->Session(MSG_STOP_SERVICE);
  auto stopped = admin->Next();
  ASSERT_TRUE(stopped);
  CSettingsMgr after;
  ASSERT_TRUE(after.FromXml(stopped->Xml().get()));
  EXPECT_EQ(after.m_Network.bStopCap, 1);
}

TEST_F(SimServerTest, OnlyTheSuperAdministratorSavesUsersAndUserZeroStays) {
  auto manager = LoggedIn("manager1", "group1pass");
  auto admin = LoggedIn();
  ASSERT_TRUE(manager && admin);
  // The list holds nothing but the new user. Saving replaces the server's whole list, which is why
  // manager1 is gone afterwards, while the record with id 0 is kept although it was not sent.
  CUserManager users;
  auto record = std::make_unique<CPurViewManager>();
  record->SetUserName("newbie");
  record->SetPassword(PasswordDigest("newbie123"));
  record->m_nUserId = 7;
  record->m_bReadLog = 1;
  users.AddOrReplace(std::move(record));
  users.m_nUserId = 7;
  std::string packet;
  manager->composer.ComposeSettingsXml(*users.ToXml(), 1, packet);
  manager->Send(packet);
  EXPECT_EQ(manager->Next()->type(), MSG_ERROR_20);

  admin->composer.ComposeSettingsXml(*users.ToXml(), 0, packet);
  admin->Send(packet);
  admin->Session(MSG_GET_USERS);
  auto reply = admin->Next();
  ASSERT_TRUE(reply);
  CUserManager saved;
  ASSERT_TRUE(saved.FromXml(reply->Xml().get()));
  std::shared_ptr<CPurViewManager> found;
  EXPECT_TRUE(saved.FindByName("newbie", found));
  EXPECT_TRUE(saved.FindById(0, found)) << "the super administrator cannot be saved away";
  EXPECT_FALSE(saved.FindByName("manager1", found));

  // The new user can log in at once with the digest saved a moment ago, without a restart of the
  // server.
  TestClient newbie;
  ASSERT_TRUE(newbie.Connect(CommandPort()));
  EXPECT_TRUE(newbie.Login("newbie", "newbie123"));
}

class SimEventTest : public SimServerTest {
 protected:
  // Opens an event connection and registers it for a user. Null means only that the connection
  // failed: a refused registration still returns a client, and the caller tells the two apart by
  // LastOutcome or by whether records arrive.
  std::unique_ptr<TestClient> Registered(int32_t userId, const QHostAddress& from = QHostAddress()) {
    auto events = std::make_unique<TestClient>();
    if (!events->Connect(EventPort(), from)) return nullptr;
    std::string packet;
    events->composer.ComposeEventRegistration(static_cast<uint32_t>(userId), packet);
    events->Send(packet);
    // The registration has no answer; wait until the server has taken it.
    for (int i = 0; i < 500 && Server().RequestTypes(events->LocalPort(), Link::kEvent).empty(); ++i)
      QThread::msleep(2);
    // The polling gives up after 500 turns of 2 ms, about a second, and the client is returned
    // even then. Refused registrations are logged too, so they end the wait just as early.
    return events;
  }
};

TEST_F(SimEventTest, ARegisteredConsoleReceivesLiveRecordsOfEveryKind) {
  auto admin = LoggedIn();
  ASSERT_TRUE(admin);
  auto events = Registered(admin->userId);
  ASSERT_TRUE(events);
  EXPECT_EQ(LastOutcome(), Outcome::kHandled);

  // Lists the fields that must be present for each kind; further fields are not an error. The
  // alarm has "winfo" and no "tp" in its list, which is why the check of the parts below runs only
  // when "tp" is found.
  struct Expected {
    uint32_t kind;
    std::vector<const char*> keys;
  };
  const Expected kinds[] = {
      {MSG_LOG_WEB, {"tp", "remark"}},
      {MSG_LOG_MAIL, {"tp", "mfrom", "mto", "mcc", "muncc", "msubject", "remark"}},
      {MSG_LOG_CHAT, {"tp", "chatfrom", "chatto", "chatcon", "remark"}},
      {MSG_LOG_QQ, {"tp", "chatfrom", "remark"}},
      {MSG_LOG_GAME, {"tp", "op", "gname", "gtype", "remark"}},
      {MSG_LOG_FILE, {"tp", "fname", "fsize", "ftype", "remark"}},
      {MSG_LOG_ALARM, {"winfo"}},
  };
  std::vector<CMachineItem*> machines;
  for (const auto& expected : kinds) {
    SCOPED_TRACE(expected.kind);
    // The fixture's server starts with a live rate of 0, so the next packet can only be the record
    // pushed here.
    ASSERT_TRUE(Server().PushLiveRecord(expected.kind));
    auto record = events->Next();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->type(), expected.kind);
    for (const char* key : expected.keys) EXPECT_TRUE(record->Find(key)) << key;
    // The MAC and the address stand both in the text, as parts 1 and 3 of 8, and in the packet
    // header, and the two must agree.
    if (const std::string* tp = record->Find("tp")) {
      std::vector<std::string> parts;
      SplitFields(*tp, parts);
      ASSERT_THAT(parts, SizeIs(8));
      EXPECT_EQ(parts[3], IpToString(record->header.m_dwIp));
      std::string mac;
      MacToStdString(record->header.m_Mac, mac);
      EXPECT_EQ(parts[1], mac);
    }
    // The header names a machine of the data set, so the console finds the row's machine.
    Server().WithData([&](CSimData& data) {
      const CMachineItem* machine = data.FindActiveByIp(record->header.m_dwIp);
      ASSERT_TRUE(machine);
      EXPECT_TRUE(std::equal(machine->m_mac, machine->m_mac + 6, record->header.m_Mac));
    });
    EXPECT_NE(record->header.m_dwService, 0u);
    EXPECT_GT(static_cast<int64_t>(record->header.m_Time), 0);
  }
  EXPECT_FALSE(Server().PushLiveRecord(4995));
  EXPECT_FALSE(events->Next(100));
}

TEST_F(SimEventTest, LiveRecordsFlowAtTheChosenRate) {
  Server().SetLiveRate(500);
  auto admin = LoggedIn();
  ASSERT_TRUE(admin);
  auto events = Registered(admin->userId);
  ASSERT_TRUE(events);
  std::set<uint32_t> kinds;
  // The set ignores repeats, so the loop ends early once all seven kinds have been seen. The limit
  // of 70 leaves room for ten records per kind and keeps the loop finite if one never comes.
  for (int i = 0; i < 70 && kinds.size() < 7; ++i) {
    auto record = events->Next();
    ASSERT_TRUE(record);
    kinds.insert(record->type());
  }
  EXPECT_THAT(kinds, SizeIs(7));
}

TEST_F(SimEventTest, RegistrationsThatNoLoginCoversGetNothing) {
  auto admin = LoggedIn();
  ASSERT_TRUE(admin);
  auto foreign = Registered(5);                                           // nobody with id 5 is logged in
  auto elsewhere = Registered(admin->userId, QHostAddress("127.0.0.2"));  // not the machine that logged in
  ASSERT_TRUE(foreign && elsewhere);
  // Speaks only for the second registration, the last one logged. The first is covered by the
  // silence checked below, after one record of every kind has been pushed.
  EXPECT_EQ(LastOutcome(), Outcome::kRefused);
  for (uint32_t kind : CLiveRecordMaker::kKinds) ASSERT_TRUE(Server().PushLiveRecord(kind));
  EXPECT_FALSE(foreign->Next(200));
  // A shorter wait is enough here, since a record for this connection would have had the 200 ms
  // above to arrive as well.
  EXPECT_FALSE(elsewhere->Next(50));

  // Once the login's connection is gone, its registration stops as well.
  auto events = Registered(admin->userId);
  ASSERT_TRUE(Server().PushLiveRecord(MSG_LOG_WEB));
  // Shows that the registration worked to begin with; otherwise the silence after the logout would
  // prove nothing.
  ASSERT_TRUE(events->Next());
  // Destroying the client closes its socket, but the server learns of that on its own thread a
  // little later. Records may still come for a while, so the loop keeps pushing until one push
  // brings nothing within 20 ms.
  admin.reset();
  bool stopped = false;
  for (int i = 0; i < 100 && !stopped; ++i) {
    ASSERT_TRUE(Server().PushLiveRecord(MSG_LOG_WEB));
    stopped = !events->Next(20);
  }
  EXPECT_TRUE(stopped);
}

TEST_F(SimEventTest, EachCommandSessionTakesOneEventConnection) {
  auto admin = LoggedIn();
  ASSERT_TRUE(admin);
  auto events = Registered(admin->userId);
  ASSERT_TRUE(events);
  EXPECT_EQ(LastOutcome(), Outcome::kHandled);
  auto second = Registered(admin->userId);  // the same session again
  ASSERT_TRUE(second);
  EXPECT_EQ(LastOutcome(), Outcome::kRefused);
  // The refused connection stays open without receiving anything, and the first registration is
  // not displaced by it.
  ASSERT_TRUE(Server().PushLiveRecord(MSG_LOG_WEB));
  EXPECT_TRUE(events->Next());
  EXPECT_FALSE(second->Next(200));

  // A second console of the same user on the same machine has a session of its own.
  auto another = LoggedIn();
  ASSERT_TRUE(another);
  auto itsEvents = Registered(another->userId);
  EXPECT_EQ(LastOutcome(), Outcome::kHandled);
  ASSERT_TRUE(Server().PushLiveRecord(MSG_LOG_WEB));
  EXPECT_TRUE(itsEvents->Next());
  // The single push reached both consoles, so the new session has not taken the records away from
  // the first.
  EXPECT_TRUE(events->Next());
}

TEST_F(SimEventTest, AGroupLimitedUserSeesOnlyTheRecordsOfItsGroup) {
  auto manager = LoggedIn("manager1", "group1pass");
  ASSERT_TRUE(manager);
  auto events = Registered(manager->userId);
  ASSERT_TRUE(events);
  for (int i = 0; i < 60; ++i) Server().PushLiveRecord(MSG_LOG_CHAT);
  int received = 0;
  // The loop ends at the first 200 ms without a packet, so the number of records need not be known
  // beforehand.
  while (auto record = events->Next(200)) {
    ++received;
    Server().WithData([&](CSimData& data) { EXPECT_EQ(data.FindActiveByIp(record->header.m_dwIp)->m_nGroup, 1); });
  }
  EXPECT_GT(received, 0);
  // Both limits are needed: some of the 60 records must arrive, and some must be held back. If all
  // arrived, the group filter would not have been put to work.
  EXPECT_LT(received, 60);
}

TEST(SimServerLargeTest, LargeListsAreSplitIntoPacketsTheReceiverAccepts) {
  auto server = StartServer(2000);
  ASSERT_TRUE(server);
  TestClient client;
  ASSERT_TRUE(client.Connect(server->Server().CommandPort()));
  ASSERT_TRUE(client.Login("admin", ""));
  client.Command(MSG_GET_MACHINE_LIST);
  CMachineManager store;
  const auto replies = client.Until(MSG_MACHINE_LIST_LAST);
  // More than two packets means at least two parts ahead of the last one, so the type check below
  // covers both kinds of packet.
  ASSERT_GT(replies.size(), 2u);
  for (size_t i = 0; i < replies.size(); ++i) {
    EXPECT_EQ(replies[i].type(), i + 1 == replies.size() ? MSG_MACHINE_LIST_LAST : MSG_MACHINE_LIST_PART);
    for (const auto& field : replies[i].fields)
      ASSERT_TRUE(store.LoadMachine(*XmlParseBytes(field.value.data(), field.value.size())));
  }
  EXPECT_EQ(store.GetMachineCount(), 2000);
  size_t used = 0;
  // The group rules were not requested here, so the store has been given nothing but machines. By
  // then 20 of its first 100 groups must be marked as used.
  for (int32_t group = 0; group < 100; ++group) used += store.GetGroupRule(group)->m_nUsed == 1;
  EXPECT_EQ(used, 20u);

  client.Command(MSG_GET_ONLINE_LIST);
  size_t lines = 0;
  const auto online = client.Until(MSG_ONLINE_LIST);
  EXPECT_GT(online.size(), 1u);
  // A packet holds many lines, so they are summed over all packets: splitting the list must
  // neither lose nor repeat a machine.
  for (const Reply& reply : online) lines += reply.All("onlist").size();
  EXPECT_EQ(lines, 2000u);
}

}  // namespace
