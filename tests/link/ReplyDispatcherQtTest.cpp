// The reply dispatcher's table with a fake view interface and a link that records what is sent, and the whole
// load chain over the real links, worker and reply queue on fake transports.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/AccountManager.h"
#include "common/AnsiCodec.h"
#include "common/MachineManager.h"
#include "common/PortDefine.h"
#include "common/SettingsMgr.h"
#include "common/TextHelpers.h"
#include "common/UserManager.h"
#include "common/XMLparse/XmlElement.h"
#include "link/EventLink.h"
#include "link/MessageTypes.h"
#include "link/ReplyDispatcher.h"
#include "link/ReplyLink.h"
#include "link/ReplyQueue.h"
#include "link/ReplyViews.h"
#include "link/ServerLink.h"
#include "res/StringTable.h"
#include "tests/support/FakeReplyViews.h"
#include "tests/support/LinkTestUtil.h"
#include "tests/support/PacketTestUtil.h"

namespace {

// Stands in for the real link. It decodes each packet at once, so tests compare headers and fields
// instead of bytes. It writes to the same log as the fake views, which lets a test check the order
// of a request relative to the view calls around it.
class RecordingLink : public IReplyLink {
 public:
  explicit RecordingLink(Log& log) : log(log) {}
  CRequestComposer& Composer() override { return composer; }
  // The assertion only leaves this method. A packet that does not decode fails the test but adds
  // nothing to sent or to the log, and the test body runs on.
  void SendString(std::string packet) override {
    const auto decoded = Decode(packet);
    ASSERT_TRUE(decoded.has_value());
    sent.push_back(*decoded);
    log.push_back("send " + std::to_string(decoded->header.m_dwType));
  }
  // Only the last state is kept, while status codes pile up in order. Neither goes into the log,
  // so comparisons of the whole log do not see them.
  void SetState(uint32_t value) override { state = value; }
  void ReportLinkStatus(int code) override { statuses.push_back(code); }

  std::vector<uint32_t> SentTypes() const {
    std::vector<uint32_t> types;
    for (const DecodedPacket& packet : sent) types.push_back(packet.header.m_dwType);
    return types;
  }

  Log& log;
  CRequestComposer composer;
  std::vector<DecodedPacket> sent;
  uint32_t state = 0;
  std::vector<int> statuses;
};

// Serialises through AddXmlField and takes the value back out, so the dispatcher gets an element
// in the form it has inside a packet field.
std::string XmlText(const CXmlElement& element) {
  FieldList fields;
  AddXmlField(element, fields);
  return fields.front().value;
}

// Parses first and then serialises, so literal XML in a test reaches the dispatcher in the same
// form as an object's ToXml(). An assertion that returns cannot be used in a function with a
// result, so text that does not parse marks the test failed and yields an empty string.
std::string XmlText(std::u16string_view text) {
  const auto element = XmlParseText(text);
  EXPECT_NE(element, nullptr) << ToUtf8(text);
  return element ? XmlText(*element) : std::string();
}

// Keeps the given order and repeated keys. Many tests depend on both, since handlers may read only
// the first field, stop at a failed one, or use a key only when it stands ahead of the element.
FieldList Fields(std::initializer_list<std::pair<std::string, std::string>> pairs) {
  FieldList fields;
  for (const auto& [key, value] : pairs) AddStringField(key, value, fields);
  return fields;
}

// Builds the RI attribute as kind/1/mask/0/0/name: RuleXml(20, 99, u"g") gives RI="20/1/99/0/0/g".
// The name is inserted without escaping, so it must not contain quotes or markup.
std::u16string RuleXml(int32_t kind, int64_t switchMask, std::u16string_view name) {
  return u"<CRule RI=\"" + FromAnsi(std::to_string(kind) + "/1/" + std::to_string(switchMask) + "/0/0/") +
         std::u16string(name) + u"\"/>";
}

std::u16string MachineXml(std::string_view mi) { return u"<CMachineControl MI=\"" + FromAnsi(mi) + u"\"/>"; }

uint32_t Ip(std::string_view dotted) { return ParseIp(dotted).value(); }

// An opening tag that is never closed, so no element can be parsed from it. Tests use it to reach
// the failure path of a reply.
const std::string kBadXml = "<CRule";

// The administration objects come from the AdminStore base, which is constructed before the
// members, so Objects() can be used to initialise the dispatcher. The member order matters too:
// log and store come before the views and the link that refer to them, and the dispatcher comes
// last because it takes both.
class DispatcherTable : public testing::Test, protected AdminStore {
 protected:
  std::vector<std::string> Calls() const { return log; }
  // By default a reply counts as newer than every local edit and is applied in full. Only the test
  // about edits passes an arrival number of its own.
  void Apply(uint32_t type, const FieldList& fields, uint64_t arrival = CLocalEdits::kAfterEveryEdit) {
    dispatcher.Apply(type, fields, arrival);
  }
  std::u16string Box(uint32_t id) const { return LoadStr(id); }

  Log log;
  CMachineManager store;
  FakeViews views{&store, log};
  RecordingLink link{log};
  CReplyDispatcher dispatcher{link, views, Objects()};
};

TEST_F(DispatcherTable, LoginWithoutRightsStillLogsInAndAsksForTheSettings) {
  // A machine left from before the login; the last check of this test shows that the login has
  // emptied the store of it.
  auto machine = std::make_unique<CMachineItem>(&store);
  machine->m_dwIp = Ip("10.0.0.1");
  store.AddMachine(std::move(machine));
  Apply(MSG_LOGIN_OK, {});
  EXPECT_EQ(link.state, 4u);
  // Both status codes are reported in this order, although the state itself is only seen at its
  // final value 4.
  EXPECT_EQ(link.statuses, (std::vector<int>{3, 4}));
  ASSERT_EQ(link.SentTypes(), std::vector<uint32_t>{MSG_GET_SETTINGS});
  // A session command: the session user id in the service word.
  EXPECT_EQ(link.sent[0].header.m_dwService, link.composer.SessionUserId());
  // Clearing the views has to be the first logged action, ahead of the settings request, which the
  // link writes to the same log.
  EXPECT_EQ(log.front(), "ClearViews");
  EXPECT_EQ(store.FindMachineByIp(Ip("10.0.0.1")), nullptr);
}

TEST_F(DispatcherTable, LoginTakesTheRightsRecordAndItsUserIdForSessionCommands) {
  CPurViewManager rights;
  rights.m_nUserId = 7;
  rights.m_nOPGid = 3;
  rights.SetUserName("admin");
  // The rights must be stored before the settings request is composed, because that request
  // already carries their user id: 7 here, in the service word. The account word stays 0 in a
  // session command.
  Apply(MSG_LOGIN_OK, Fields({{"xml", XmlText(*rights.ToXml())}}));
  EXPECT_EQ(store.GetPurView()->m_nUserId, 7);
  EXPECT_EQ(store.GetPurView()->m_nOPGid, 3);
  EXPECT_EQ(link.composer.SessionUserId(), 7u);
  ASSERT_EQ(link.sent.size(), 1u);
  EXPECT_EQ(link.sent[0].header.m_dwService, 7u);
  EXPECT_EQ(link.sent[0].header.AccountWord(0), 0u);
}

TEST_F(DispatcherTable, LoginWithUnreadableRightsShowsItsBoxAndStops) {
  // An unreadable rights record differs from a missing one: the missing one lets the login go on,
  // this one ends it before any state, status or request.
  Apply(MSG_LOGIN_OK, Fields({{"xml", kBadXml}}));
  EXPECT_EQ(views.messages, std::vector<std::u16string>{u"错误:收到权限控制数据失败!"});
  EXPECT_TRUE(link.sent.empty());
  EXPECT_EQ(link.state, 0u);
  EXPECT_TRUE(link.statuses.empty());
}

TEST_F(DispatcherTable, RefusedLoginShowsTheServerTextsInOrderThenStartsANewLogin) {
  // Only the errstr fields are shown, so "other" is passed over. The text with tags must come out
  // unchanged, which shows that markup in a server text is not interpreted. The new login is
  // posted once, after both messages.
  Apply(MSG_LOGIN_REFUSED, Fields({{"errstr", ToAnsi(u"密码错误")}, {"other", "x"}, {"errstr", "<b>second</b>"}}));
  EXPECT_EQ(views.messages, (std::vector<std::u16string>{u"密码错误", u"<b>second</b>"}));
  EXPECT_EQ(log, (Log{"ShowMessage", "ShowMessage", "PostConnectCommand"}));
  EXPECT_TRUE(link.sent.empty());
}

TEST_F(DispatcherTable, ErrorRepliesShowEveryTextAndSendNothing) {
  for (uint32_t type : {MSG_ERROR_20, MSG_ERROR_24, MSG_ERROR_50}) {
    views.messages.clear();
    Apply(type, Fields({{"errstr", "a"}, {"errstr", "b"}}));
    EXPECT_EQ(views.messages, (std::vector<std::u16string>{u"a", u"b"})) << type;
  }
  EXPECT_TRUE(link.sent.empty());
  // Unlike a refused login, these error replies do not start a new connection.
  EXPECT_EQ(std::count(log.begin(), log.end(), "PostConnectCommand"), 0);
}

TEST_F(DispatcherTable, UnknownTypesAreIgnored) {
  // The fields hold unreadable XML and an error text, so a handler that ran by mistake would
  // probably show a box and leave a trace in the log. 38 is a number the client itself sends as a
  // request; as a reply it means nothing.
  for (uint32_t type : {0u, 1u, 2u, 38u, 5047u, 0xFFFFFFFFu}) Apply(type, Fields({{"xml", kBadXml}, {"errstr", "x"}}));
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(link.sent.empty());
}

TEST_F(DispatcherTable, NothingIsAppliedWithoutAStore) {
  // The dispatcher gets its store through the views. With none there, even a login without fields
  // must stop before clearing the views; the empty log also rules out a request, as the link logs
  // there too.
  views.store = nullptr;
  Apply(MSG_LOGIN_OK, {});
  EXPECT_TRUE(log.empty());
}

TEST_F(DispatcherTable, MachineInformationCarriesOnlyItsOwnFields) {
  // Each field is normalised or cut on its own. The MAC comes out in upper case, the host name
  // before the first dot has 24 bytes and loses its last one, and group 150 lies outside the
  // groups and becomes 0. The carried flags tell the view which members of the record were really
  // in the reply.
  Apply(MSG_MACHINE_INFO, Fields({{"ip", "192.168.1.20"},
                                  {"mac", "00:1a:2B:3c:4d:5e"},
                                  {"host", "desktop-twentyfour-chars.corp.example"},
                                  {"gid", "150"}}));
  ASSERT_EQ(views.records.size(), 1u);
  const SeenRecord& full = views.records[0];
  EXPECT_EQ(full.ip, Ip("192.168.1.20"));
  EXPECT_EQ(full.mac, "00:1A:2B:3C:4D:5E");
  EXPECT_EQ(full.name, "desktop-twentyfour-char");  // cut at the first '.', at most 23 bytes
  EXPECT_EQ(full.group, 0);
  EXPECT_EQ(full.online, 0);
  EXPECT_EQ(full.carried, kRecordAddress | kRecordMac | kRecordMachineName | kRecordGroup | kRecordPresence);

  // A MAC that cannot be read does not reject the record; its flag is just left out, so the view
  // can tell "not sent" from an empty value. Address and presence remain.
  Apply(MSG_MACHINE_INFO, Fields({{"ip", "10.0.0.9"}, {"mac", "bad"}}));
  ASSERT_EQ(views.records.size(), 2u);
  EXPECT_EQ(views.records[1].carried, kRecordAddress | kRecordPresence);

  // Without a readable address nothing reaches the view.
  Apply(MSG_MACHINE_INFO, Fields({{"mac", "00:1a:2B:3c:4d:5e"}, {"host", "pc"}}));
  Apply(MSG_MACHINE_INFO, Fields({{"ip", "not an address"}}));
  EXPECT_EQ(views.records.size(), 2u);
  EXPECT_TRUE(link.sent.empty());
}

// The machine list read on the UI thread, or as the queue brings it, with the records read on the link's thread.
class DispatcherMachineList : public DispatcherTable, public testing::WithParamInterface<bool> {
 protected:
  // With the parameter false the fields go straight to the dispatcher, which reads the machines
  // itself. With true they are read beforehand by the static ReadMachineList, which is given only
  // the type and the fields and no store, and travel along in the reply. Both ways must give the
  // same result.
  void ApplyList(uint32_t type, const FieldList& fields) {
    if (!GetParam()) return Apply(type, fields);
    LinkReply reply{PacketHeader{}, fields, CLocalEdits::kAfterEveryEdit,
                    CReplyDispatcher::ReadMachineList(type, fields)};
    // The header starts out empty, and type 0 is one the dispatcher ignores, so the type must be
    // set before the reply is applied.
    reply.header.m_dwType = type;
    dispatcher.Apply(reply);
  }
};

TEST_P(DispatcherMachineList, AddsMachinesAndSkipsWhatIsNoMachine) {
  const FieldList part =
      Fields({{"xml", XmlText(u"<CMachineControl MI=\"10.0.0.1/00:00:00:00:00:01/10.0.0.1/4/0/0/0/a/ma\">" +
                              RuleXml(1, 5, u"iprule") + u"</CMachineControl>")},
              {"xml", kBadXml},
              {"xml", XmlText(RuleXml(20, 0, u"x"))},
              {"xml", XmlText(MachineXml("10.0.0.7/00:00:00:00:00:07/10.0.0.7/4/0/0/0/short"))},
              {"xml", XmlText(MachineXml("10.0.0.2/00:00:00:00:00:02/10.0.0.2/0/0/0/0/b/mb"))}});
  ApplyList(MSG_MACHINE_LIST_PART, part);
  EXPECT_EQ(store.GetMachineCount(), 2);
  ASSERT_NE(store.FindMachineByIp(Ip("10.0.0.1")), nullptr);
  const CMachineItem& first = *store.FindMachineByIp(Ip("10.0.0.1"));
  // The fourth part of MI names the group, here 4. The machine points to the store's own rule
  // objects and holds no copies, so a later change of a group rule reaches it at once.
  EXPECT_EQ(first.m_pGroupRule, store.GetGroupRule(4));
  EXPECT_EQ(first.m_pGlobalRule, store.GetGlobalRule());
  EXPECT_EQ(first.m_pStore, &store);
  EXPECT_EQ(first.GetOwnRule().m_nSwitchMask, 5);
  EXPECT_EQ(first.GetMarkName(), "ma");
  // The store counts the machines in each group. A group list later takes figures for groups in
  // use, so adding a machine has to keep this count right.
  EXPECT_EQ(store.GetGroupRule(4)->m_nUsed, 1);
  EXPECT_EQ(store.FindMachineByIp(Ip("10.0.0.7")), nullptr);
  // One insertion for each accepted machine with its group number, then a single update of the
  // root text and a single repaint for the whole reply.
  EXPECT_EQ(log, (Log{"InsertMachineItem 4", "InsertMachineItem 0", "UpdateRootText", "Invalidate"}));
  EXPECT_EQ(link.state, 4u);
  EXPECT_EQ(link.statuses, std::vector<int>{4});
  EXPECT_TRUE(link.sent.empty());

  log.clear();
  // The last part does the same work and then moves the load on: it asks for the first library,
  // kind 3, and starts both timers. An MI that ends in a slash still has nine parts, with an empty
  // last one, so the machine is accepted.
  ApplyList(MSG_MACHINE_LIST_LAST,
            Fields({{"xml", XmlText(MachineXml("10.0.0.3/00:00:00:00:00:03/10.0.0.3/0/0/0/0/c/"))}}));
  EXPECT_EQ(store.GetMachineCount(), 3);
  EXPECT_EQ(log, (Log{"InsertMachineItem 0", "UpdateRootText", "Invalidate", "send 5024", "ExpandDefaultGroup",
                      "SetTimer 100 120000", "SetTimer 101 60000"}));
  EXPECT_EQ(*FindField("libtype", link.sent.back().fields), "3");
}

// Runs each test of the fixture twice, once for each way of reading the list.
INSTANTIATE_TEST_SUITE_P(ReadHereOrOnTheLinksThread, DispatcherMachineList, testing::Bool());

TEST_F(DispatcherTable, OnlineListsPassWholeRecordsAndSkipShortLines) {
  // A whole record has sixteen parts. The second line of the first reply stops after nine, so it
  // is skipped silently and only one record reaches the view.
  const std::string line = "10.0.0.5/00:00:00:00:00:05/10.0.0.5/2/0/0/0/pc5/m5/100/200/3/1/4/5/6";
  Apply(MSG_ONLINE_UPDATE,
        Fields({{"onlist", line}, {"onlist", "10.0.0.6/00:00:00:00:00:06/10.0.0.6/2/0/0/0/pc6/m6"}}));
  ASSERT_EQ(views.records.size(), 1u);
  EXPECT_EQ(views.records[0].ip, Ip("10.0.0.5"));
  EXPECT_EQ(views.records[0].online, 1);
  EXPECT_EQ(views.records[0].carried, kRecordWhole);
  EXPECT_EQ(log, (Log{"OnMachineRecord", "Invalidate"}));

  log.clear();
  // Equal lines are not merged; each one is passed on as a record. Compared with an update, the
  // full list also refreshes the machines, after the repaint.
  Apply(MSG_ONLINE_LIST, Fields({{"onlist", line}, {"onlist", line}}));
  EXPECT_EQ(log, (Log{"OnMachineRecord", "OnMachineRecord", "Invalidate", "RefreshMachines"}));
  EXPECT_TRUE(link.sent.empty());
}

TEST_F(DispatcherTable, AllowedAddressesAreReadFromTheFirstFieldOnlyAndAlwaysAskForIdleRanges) {
  CIPMangager addresses;
  addresses.Add(Ip("10.1.1.1"));
  // Three replies follow: a good one, one whose first field is not the element, and an unreadable
  // one. The second changes nothing and shows no box, the third shows one, and all three still
  // send request 70, so the load does not stall here.
  Apply(MSG_ALLOWED_IPS, Fields({{"xml", XmlText(*addresses.ToXml())}}));
  EXPECT_TRUE(store.GetNeverBlocked().Contains(Ip("10.1.1.1")));

  CIPMangager other;
  other.Add(Ip("10.2.2.2"));
  Apply(MSG_ALLOWED_IPS, Fields({{"n", "x"}, {"xml", XmlText(*other.ToXml())}}));
  EXPECT_FALSE(store.GetNeverBlocked().Contains(Ip("10.2.2.2")));

  Apply(MSG_ALLOWED_IPS, Fields({{"xml", kBadXml}}));
  EXPECT_EQ(views.messages, std::vector<std::u16string>{u"错误:取放行IP地址表!"});
  EXPECT_EQ(link.SentTypes(), (std::vector<uint32_t>{70, 70, 70}));
  EXPECT_EQ(link.sent[0].header.m_dwService, 1u);  // an ordinary request
}

TEST_F(DispatcherTable, IdleRangesStartThePollsAndAskForTheMachines) {
  CIPSectManager ranges;
  ranges.Add(Ip("10.0.0.1"), Ip("10.0.0.9"));
  Apply(MSG_IDLE_RANGES, Fields({{"xml", XmlText(*ranges.ToXml())}}));
  EXPECT_EQ(store.GetIdleRanges().Count(), 1u);
  // Unreadable ranges are not reported, unlike the allowed addresses. The old ranges stay, and the
  // load goes on as after a good reply.
  Apply(MSG_IDLE_RANGES, Fields({{"xml", kBadXml}}));
  EXPECT_TRUE(views.messages.empty());
  EXPECT_EQ(store.GetIdleRanges().Count(), 1u);
  // What one reply of this type causes, in order. The good and the failed reply must both do it in
  // full, so the log holds it twice.
  const Log once{"ExpandDefaultGroup", "SetTimer 100 120000", "SetTimer 101 60000", "send 38"};
  Log twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(log, twice);
}

TEST_F(DispatcherTable, GroupListAppliesFiguresOfUsedGroupsAndTheWholeNetwork) {
  // Apart from group 0, figures are taken only for groups in use, so group 3 is marked as used by
  // hand and group 4 is left as the counterexample.
  store.GetGroupRule(3)->m_nUsed = 1;
  // The view already has an item for group 0, so of the groups in the reply only group 3 is
  // announced as added.
  views.groupItems = {0};
  // The parts are group, a 1, switch mask, traffic, online time, click count and a last text.
  // Index -1 stands for the whole network and is found with or without the leading slash. -5 is no
  // group and falls back to group 0, whose mask therefore becomes 10.
  Apply(MSG_GROUP_LIST, Fields({{"glist", "/-1/1/77/1000/2000/5/x"},
                                {"glist", "3/1/8/300/400/6/x"},
                                {"glist", "4/1/9/1/1/1/x"},          // not used: untouched
                                {"glist", "-5/1/10/11/12/13/x"}}));  // outside the groups: group 0
  const CRule& global = *store.GetGlobalRule();
  EXPECT_EQ(global.m_nSwitchMask, 77);
  EXPECT_EQ(global.m_stats.m_nTraffic, 1000);
  EXPECT_EQ(global.m_stats.m_nOnlineTime, 2000);
  EXPECT_EQ(global.m_stats.m_nClickCount, 5);
  const CRule& three = *store.GetGroupRule(3);
  EXPECT_EQ(three.m_nSwitchMask, 8);
  EXPECT_EQ(three.m_stats.m_nTraffic, 300);
  EXPECT_EQ(three.m_stats.m_nOnlineTime, 400);
  EXPECT_EQ(three.m_stats.m_nClickCount, 6);
  EXPECT_EQ(store.GetGroupRule(4)->m_nSwitchMask, 0);
  EXPECT_EQ(store.GetGroupRule(0)->m_nSwitchMask, 10);
  EXPECT_EQ(log, (Log{"UpdateRootText", "OnGroupAdded " + three.GetName() + " 3", "RefreshGroups"}));
  EXPECT_EQ(settings.m_GroupList.size(), 3u);  // the whole network, groups 0 and 3
  EXPECT_TRUE(link.sent.empty());
}

TEST_F(DispatcherTable, GroupListWithAShortLineStopsWithoutRefreshing) {
  settings.m_GroupList = {"unchanged"};
  // The first line has six parts instead of seven. It ends the reply at once, so the complete line
  // behind it is not applied either, no view is refreshed and the remembered group list keeps its
  // old content.
  Apply(MSG_GROUP_LIST, Fields({{"glist", "0/1/8/300/400/6"}, {"glist", "-1/1/77/1000/2000/5/x"}}));
  EXPECT_EQ(store.GetGroupRule(0)->m_nSwitchMask, 0);
  EXPECT_EQ(store.GetGlobalRule()->m_nSwitchMask, 0);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(settings.m_GroupList, std::vector<std::string>{"unchanged"});
}

TEST_F(DispatcherTable, GlobalRuleIsReadAndTheGroupRulesAskedForEvenAfterAFailure) {
  Apply(MSG_GLOBAL_RULE, Fields({{"xml", XmlText(RuleXml(50, 42, u"全局"))}}));
  EXPECT_EQ(store.GetGlobalRule()->m_nSwitchMask, 42);
  // The walk ends at the element that failed, so mask 43 is not tried and 42 stays. Request 88
  // goes out all the same, and the load continues with the group rules.
  Apply(MSG_GLOBAL_RULE, Fields({{"xml", kBadXml}, {"xml", XmlText(RuleXml(50, 43, u"全局"))}}));
  EXPECT_EQ(store.GetGlobalRule()->m_nSwitchMask, 42);  // no fields after the failed one
  EXPECT_EQ(views.messages, std::vector<std::u16string>{u"错误:取全局规则失败"});
  EXPECT_EQ(link.SentTypes(), (std::vector<uint32_t>{88, 88}));
}

TEST_F(DispatcherTable, GroupRuleGoesToTheGroupNamedAheadOfItsElement) {
  struct Case {
    FieldList fields;
    int32_t group;
  };
  const std::string rule = XmlText(RuleXml(20, 99, u"g"));
  // Indexes outside the groups, 150 and -7, fall back to group 0, as does an index that comes too
  // late.
  const std::vector<Case> cases = {
      {Fields({{"gid", "5"}, {"xml", rule}}), 5},
      {Fields({{"xml", rule}, {"gid", "5"}}), 0},  // the index is read only ahead of the element
      {Fields({{"gid", "150"}, {"xml", rule}}), 0},
      {Fields({{"gid", "-7"}, {"xml", rule}}), 0},
  };
  for (const Case& c : cases) {
    // Three of the cases end in group 0, so its mask is reset each time; otherwise the 99 left by
    // an earlier case would satisfy the check.
    store.GetGroupRule(c.group)->m_nSwitchMask = 0;
    Apply(MSG_GROUP_RULE, c.fields);
    EXPECT_EQ(store.GetGroupRule(c.group)->m_nSwitchMask, 99) << c.group;
  }
  // The first element ends the walk; a failed one leaves the rule set as it is.
  store.GetGroupRule(6)->m_nSwitchMask = 1;
  // The good rule behind the unreadable element must not be used. The mask stays at the 1 set just
  // before, and the box is the same as for the global rule.
  Apply(MSG_GROUP_RULE, Fields({{"gid", "6"}, {"xml", kBadXml}, {"xml", rule}}));
  EXPECT_EQ(store.GetGroupRule(6)->m_nSwitchMask, 1);
  EXPECT_EQ(views.messages, std::vector<std::u16string>{u"错误:取全局规则失败"});
  EXPECT_TRUE(link.sent.empty());
}

TEST_F(DispatcherTable, EndOfGroupRulesAsksForAllowedAddressesThenLogsTheViewsIn) {
  Apply(MSG_GROUP_RULES_END, {});
  // The order is part of the contract: the allowed addresses are requested before the views are
  // told. The views may connect the event link inside that call, as the load chain test below
  // does.
  EXPECT_EQ(log, (Log{"send 52", "OnLoggedIn"}));
}

TEST_F(DispatcherTable, GroupAddedAndDeletedNeedTheirFields) {
  Apply(MSG_GROUP_ADDED, Fields({{"gname", "lab"}, {"gid", "7"}}));
  // Without a group index there is nothing to add, and the deletion without fields is likewise
  // dropped without a message.
  Apply(MSG_GROUP_ADDED, Fields({{"gname", "lab"}}));
  Apply(MSG_GROUP_DELETED, Fields({{"gid", "7"}}));
  Apply(MSG_GROUP_DELETED, {});
  EXPECT_EQ(log, (Log{"OnGroupAdded lab 7", "OnGroupDeleted 7"}));
}

TEST_F(DispatcherTable, AdvancedRulesGoToTheGroupOrTheWholeNetwork) {
  const std::string rules =
      XmlText(u"<CAdvRuleManager><CAdvRule><TimeRule TR=\"1/31/8/0/0/18/0/0/work\"/></CAdvRule></CAdvRuleManager>");
  // rtype 20 selects a group by rid, with 150 falling back to group 0, and 50 selects the whole
  // network.
  Apply(MSG_ADVANCED_RULE, Fields({{"rtype", "20"}, {"rid", "150"}, {"xml", rules}}));
  EXPECT_EQ(store.GetGroupRule(0)->GetAdvRules()->Count(), 1u);
  Apply(MSG_ADVANCED_RULE, Fields({{"rtype", "20"}, {"rid", "8"}, {"xml", rules}}));
  EXPECT_EQ(store.GetGroupRule(8)->GetAdvRules()->Count(), 1u);
  Apply(MSG_ADVANCED_RULE, Fields({{"rtype", "50"}, {"rid", "0"}, {"xml", rules}}));
  EXPECT_EQ(store.GetGlobalRule()->GetAdvRules()->Count(), 1u);
  // For another rtype the reply is dropped, so even an unreadable element shows no box.
  Apply(MSG_ADVANCED_RULE, Fields({{"rtype", "7"}, {"rid", "9"}, {"xml", kBadXml}}));
  EXPECT_TRUE(views.messages.empty());

  // For a group, a missing element counts as a failure just like an unreadable one, and both show
  // the same text.
  Apply(MSG_ADVANCED_RULE, Fields({{"rtype", "20"}, {"rid", "9"}}));
  Apply(MSG_ADVANCED_RULE, Fields({{"rtype", "20"}, {"rid", "9"}, {"xml", kBadXml}}));
  EXPECT_EQ(views.messages, (std::vector<std::u16string>{u"错误:取组高级规则!", u"错误:取组高级规则!"}));
  EXPECT_TRUE(link.sent.empty());
}

TEST_F(DispatcherTable, LibraryChainAsksForTheNextKind) {
  struct Case {
    int32_t libtype;
    std::vector<uint32_t> sent;
    std::string nextLibType;  // empty: none
  };
  // The kinds do not run in numeric order: 3 leads to 2, 2 to 4, then upwards to 10, and 10 to 1.
  // Kind 1 ends the chain with request 4368, and a number outside it, such as 11, sends nothing.
  const std::vector<Case> cases = {
      {3, {5024}, "2"}, {2, {5024}, "4"}, {9, {5024}, "10"}, {10, {5024}, "1"}, {1, {4368}, ""}, {11, {}, ""},
  };
  CStringLib words;
  words.Add("alpha");
  const std::string xml = XmlText(*words.ToXml());
  for (const Case& c : cases) {
    // Emptied for each case, so that sent[0] is the request this reply caused.
    link.sent.clear();
    Apply(MSG_LIBRARY, Fields({{"libtype", std::to_string(c.libtype)}, {"libxml", xml}}));
    EXPECT_EQ(link.SentTypes(), c.sent) << c.libtype;
    if (!c.nextLibType.empty()) {
      EXPECT_EQ(*FindField("libtype", link.sent[0].fields), c.nextLibType) << c.libtype;
    }
  }
  EXPECT_TRUE(store.GetWordLibraries().Get(CWordLibraries::SetOfLibType(10)).Contains("alpha"));
  EXPECT_TRUE(store.GetWordLibraries().Get(0).Contains("alpha"));  // kind 1 fills set 0
  EXPECT_TRUE(views.messages.empty());
}

TEST_F(DispatcherTable, LibraryWithoutAnElementOrAFailedOneStopsTheChain) {
  CStringLib words;
  words.Add("alpha");
  Apply(MSG_LIBRARY, Fields({{"libtype", "3"}}));
  // The last parse result is kept, so a failing second element loses the first.
  Apply(MSG_LIBRARY, Fields({{"libtype", "3"}, {"libxml", XmlText(*words.ToXml())}, {"libxml", kBadXml}}));
  Apply(MSG_LIBRARY_FAILED, {});
  // One box for each of the three replies: no element, a failed second element, and the server's
  // own failure reply. None asks for the next kind, so the chain stops here.
  EXPECT_EQ(views.messages, std::vector<std::u16string>(3, u"错误:取库信息失败"));
  EXPECT_TRUE(link.sent.empty());
  EXPECT_EQ(store.GetWordLibraries().Get(CWordLibraries::SetOfLibType(3)).Count(), 0u);
}

TEST_F(DispatcherTable, EachUsersElementAsksForThePortDefinitions) {
  auto user = std::make_unique<CPurViewManager>();
  user->SetUserName("operator");
  user->m_nUserId = 4;
  CUserManager source;
  source.AddOrReplace(std::move(user));
  const std::string xml = XmlText(*source.ToXml());
  // The request is sent once for each element, not once for the reply. The user list still has one
  // entry, because the second element brings the same user and replaces it.
  Apply(MSG_USERS, Fields({{"xml", xml}, {"xml", xml}}));
  EXPECT_EQ(link.SentTypes(), (std::vector<uint32_t>{5054, 5054}));
  EXPECT_EQ(users.GetCount(), 1u);

  // The first element adds a third request, the second fails and ends the walk, and the last one
  // is not read. That makes three requests in total, not four.
  Apply(MSG_USERS, Fields({{"xml", xml}, {"xml", kBadXml}, {"xml", xml}}));
  EXPECT_EQ(link.SentTypes().size(), 3u);
  EXPECT_EQ(views.messages, std::vector<std::u16string>{u"错误:取服务器端系统设置!"});
}

TEST_F(DispatcherTable, SettingsReadTheFirstElementAndUpdatesSendNothing) {
  CSettingsMgr source;
  source.m_General.LogSaveData = 30;
  auto element = std::make_unique<CXmlElement>(nullptr, u"CSettingsMgr");
  element->AddChild(source.GeneralToXml());
  // The unreadable second element shows no box, since the walk ends with the first.
  Apply(MSG_SETTINGS, Fields({{"xml", XmlText(*element)}, {"xml", kBadXml}}));
  EXPECT_EQ(settings.m_General.LogSaveData, 30u);
  EXPECT_EQ(link.SentTypes(), std::vector<uint32_t>{5052});

  // An unreadable element and a missing one give the same box, and neither sends a request, so the
  // load stops at the settings.
  Apply(MSG_SETTINGS, Fields({{"xml", kBadXml}}));
  Apply(MSG_SETTINGS, {});
  EXPECT_EQ(views.messages, std::vector<std::u16string>(2, u"错误:取服务器端系统设置!"));

  source.m_General.LogSaveData = 60;
  auto update = std::make_unique<CXmlElement>(nullptr, u"CSettingsMgr");
  update->AddChild(source.GeneralToXml());
  Apply(MSG_SETTINGS_UPDATE, Fields({{"xml", XmlText(*update)}, {"xml", kBadXml}}));
  EXPECT_EQ(settings.m_General.LogSaveData, 60u);
  EXPECT_EQ(views.messages.size(), 2u);  // a failed update is silent
  EXPECT_EQ(link.SentTypes().size(), 1u);
}

TEST_F(DispatcherTable, PortDefinitionsAndAccountsLeadOnToTheGlobalRule) {
  CPortDefine sourcePorts;
  sourcePorts.m_nHttpProxyPort = 3128;
  Apply(MSG_PORT_DEFINE, Fields({{"xml", XmlText(*sourcePorts.ToXml())}}));
  EXPECT_EQ(ports.m_nHttpProxyPort, 3128);

  // An account known only locally. The reply replaces the whole list instead of merging into it,
  // so this one must be gone afterwards.
  accounts.SetAccount(u"stale", u"p", u"");
  CAccountManager sourceAccounts;
  sourceAccounts.SetAccount(u"guest", u"secret", u"visitor");
  Apply(MSG_ACCOUNTS, Fields({{"xml", XmlText(*sourceAccounts.ToXml())}}));
  EXPECT_TRUE(accounts.Exists(u"guest"));
  EXPECT_FALSE(accounts.Exists(u"stale"));
  EXPECT_EQ(link.SentTypes(), (std::vector<uint32_t>{5062, 85}));

  // Failures at either step show a box and send nothing more, and the accounts read before stay as
  // they were.
  Apply(MSG_PORT_DEFINE, Fields({{"xml", kBadXml}}));
  Apply(MSG_ACCOUNTS, Fields({{"xml", kBadXml}}));
  EXPECT_EQ(views.messages, std::vector<std::u16string>(2, u"错误:取服务器端系统设置!"));
  EXPECT_EQ(link.SentTypes().size(), 2u);
  EXPECT_TRUE(accounts.Exists(u"guest"));
}

// A reply that arrived before an edit went out (it waited behind the editor's modal dialog) leaves what the
// edit set; the same reply arriving after the edit is applied as usual.
TEST_F(DispatcherTable, RepliesOlderThanAnEditKeepWhatTheEditSet) {
  // One row for each kind of data that an edit protects. editShows must be true after the old
  // reply and false after the new one. The second half matters because a reply that never had any
  // effect would pass the first.
  struct Case {
    std::string name;
    std::function<void()> edit;  // changes the copy and composes the request, as an editor does
    uint32_t replyType;
    FieldList reply;  // the server's values from before the edit
    std::function<bool()> editShows;
  };
  // The edits are recorded in the composer of the same link the dispatcher uses. A separate
  // composer would leave the dispatcher unaware of them.
  CRequestComposer& composer = link.composer;
  // Each edit writes its request here, and the loop hands it to Sent() afterwards. The cases share
  // this string and the store and run in the order listed, so some start from values an earlier
  // case left behind.
  std::string packet;
  // Without this the group list would pass over group 3, and the newer reply could not change its
  // mask.
  store.GetGroupRule(3)->m_nUsed = 1;
  auto machine = std::make_unique<CMachineItem>(&store);
  machine->m_dwIp = Ip("10.0.0.5");
  store.AddMachine(std::move(machine));
  auto moving = std::make_unique<CMachineItem>(&store);
  moving->m_dwIp = Ip("10.0.0.7");
  store.AddMachine(std::move(moving));
  auto informed = std::make_unique<CMachineItem>(&store);
  informed->m_dwIp = Ip("10.0.0.11");
  store.AddMachine(std::move(informed));
  const std::string oldRules = XmlText(
      u"<CAdvRuleManager><CAdvRule><TimeRule TR=\"1/31/8/0/0/18/0/0/a\"/></CAdvRule><CAdvRule><TimeRule "
      u"TR=\"1/31/8/0/0/18/0/0/b\"/></CAdvRule></CAdvRuleManager>");
  // Replaces the whole list by one rule named "mine". No server reply in this test contains that
  // name, so finding it shows that the edit has survived.
  auto addLocalRule = [&](CRule& rule) {
    auto element = XmlParseText(u"<CAdvRule><TimeRule TR=\"1/31/8/0/0/18/0/0/mine\"/></CAdvRule>");
    auto local = std::make_unique<CAdvRule>(&store);
    local->FromXml(element.get());
    rule.GetAdvRules()->Clear();
    rule.GetAdvRules()->Add(std::move(local));
  };
  CStringLib serverWords;
  serverWords.Add("theirs");
  CIPMangager serverAddresses;
  serverAddresses.Add(Ip("10.9.9.9"));
  CSettingsMgr serverSettings;
  serverSettings.m_General.LogSaveData = 90;
  auto settingsElement = std::make_unique<CXmlElement>(nullptr, u"CSettingsMgr");
  settingsElement->AddChild(serverSettings.GeneralToXml());

  const std::vector<Case> cases = {
      {"group switch mask",
       [&] {
         // The edit sets 5 while the server's line still says 8. The reply queued before the edit
         // must leave 5; the same line arriving after it brings 8.
         store.GetGroupRule(3)->m_nSwitchMask = 5;
         composer.ComposeSimpleRule(0, CRule::kGroup, 3, 5, packet);
       },
       MSG_GROUP_LIST, Fields({{"glist", "3/1/8/300/400/6/x"}}),
       [&] { return store.GetGroupRule(3)->m_nSwitchMask == 5; }},
      {"whole network's switch mask",
       [&] {
         store.GetGlobalRule()->m_nSwitchMask = 5;
         composer.ComposeSimpleRule(0, CRule::kGlobal, -1, 5, packet);
       },
       MSG_GROUP_LIST, Fields({{"glist", "-1/1/77/1000/2000/5/x"}}),
       [&] { return store.GetGlobalRule()->m_nSwitchMask == 5; }},
      {"factory rules, then a group list",
       [&] {
         composer.ComposeSessionCommand(MSG_RESTORE_FACTORY_RULES, packet);
         // The first case has left mask 8 in group 3, so a mask of 0 after the old reply shows
         // that the reset held. The new reply brings 8 back.
         store.ResetAllRules();
       },
       MSG_GROUP_LIST, Fields({{"glist", "3/1/8/300/400/6/x"}}),
       [&] { return store.GetGroupRule(3)->m_nSwitchMask == 0; }},
      {"rule list",
       [&] {
         addLocalRule(*store.GetGroupRule(8));
         composer.ComposeAdvancedRule(0, CRule::kGroup, 8, *store.GetGroupRule(8)->GetAdvRules()->ToXml(), packet);
       },
       MSG_ADVANCED_RULE, Fields({{"rtype", "20"}, {"rid", "8"}, {"xml", oldRules}}),
       [&] { return store.GetGroupRule(8)->GetAdvRules()->FindByName("mine") != nullptr; }},
      {"rule list, then the whole group rule set",
       [&] {
         // The same edit as before, but the old rules now arrive inside a whole group rule. The
         // protection has to cover the nested list as well.
         addLocalRule(*store.GetGroupRule(8));
         composer.ComposeAdvancedRule(0, CRule::kGroup, 8, *store.GetGroupRule(8)->GetAdvRules()->ToXml(), packet);
       },
       MSG_GROUP_RULE,
       Fields({{"gid", "8"},
               {"xml", XmlText(u"<CRule RI=\"20/1/0/0/0/g\"><CAdvRuleManager><CAdvRule><TimeRule "
                               u"TR=\"1/31/8/0/0/18/0/0/a\"/></CAdvRule></CAdvRuleManager></CRule>")}}),
       [&] { return store.GetGroupRule(8)->GetAdvRules()->FindByName("mine") != nullptr; }},
      {"machine's own switch mask",
       [&] {
         CMachineItem& held = *store.FindMachineByIp(Ip("10.0.0.5"));
         // The result is read from the record given to the view. For a reply older than the edit,
         // the dispatcher must pass the mask held locally, 9, instead of the one in the line.
         held.GetOwnRule().m_nSwitchMask = 9;
         composer.PackMessage(Fields({{"srule", "00:00:00:00:00:05/10.0.0.5/9"}}), packet, MSG_SET_MACHINE_RULE);
       },
       MSG_ONLINE_LIST, Fields({{"onlist", "10.0.0.5/00:00:00:00:00:05/10.0.0.5/2/0/0/0/pc5/m5/100/200/3/1/4/5/6"}}),
       [&] { return !views.records.empty() && views.records.back().switchMask == 9; }},
      {"machine's address",
       [&] {
         ASSERT_NE(store.RekeyMachine(Ip("10.0.0.7"), Ip("10.0.0.8")), nullptr);
         composer.ComposeModifyMachine(0, 0, Ip("10.0.0.8"), 0, u"00:00:00:00:00:07", "pc7", "m7", packet,
                                       Ip("10.0.0.7"));
       },
       MSG_ONLINE_LIST, Fields({{"onlist", "10.0.0.7/00:00:00:00:00:07/10.0.0.7/2/0/0/0/pc7/m7/100/200/3/1/4/5/6"}}),
       [&] { return views.records.empty() || views.records.back().ip != Ip("10.0.0.7"); }},
      {"machine's address, then a machine information",
       [&] {
         // The same rule for a single machine information, which comes by another message type
         // with separate fields and not as one line.
         ASSERT_NE(store.RekeyMachine(Ip("10.0.0.11"), Ip("10.0.0.12")), nullptr);
         composer.ComposeModifyMachine(0, 0, Ip("10.0.0.12"), 0, u"00:00:00:00:00:11", "pc11", "m11", packet,
                                       Ip("10.0.0.11"));
       },
       MSG_MACHINE_INFO, Fields({{"ip", "10.0.0.11"}, {"mac", "00:00:00:00:00:11"}, {"host", "pc11"}}),
       [&] { return views.records.empty() || views.records.back().ip != Ip("10.0.0.11"); }},
      {"library",
       [&] {
         store.GetWordLibraries().ForLibType(3)->Add("mine");
         composer.ComposeAddLibraryWord(0, 3, "mine", packet);
       },
       MSG_LIBRARY, Fields({{"libtype", "3"}, {"libxml", XmlText(*serverWords.ToXml())}}),
       [&] { return store.GetWordLibraries().ForLibType(3)->Contains("mine"); }},
      {"never-blocked addresses",
       [&] {
         store.GetNeverBlocked().Add(Ip("10.1.1.1"));
         composer.ComposeAddNoBlockIp(0, Ip("10.1.1.1"), packet);
       },
       MSG_ALLOWED_IPS, Fields({{"xml", XmlText(*serverAddresses.ToXml())}}),
       [&] { return store.GetNeverBlocked().Contains(Ip("10.1.1.1")); }},
      {"settings",
       [&] {
         settings.m_General.LogSaveData = 30;
         composer.ComposeSettingsXml(*settings.GeneralToXml(), 0, packet);
       },
       MSG_SETTINGS_UPDATE, Fields({{"xml", XmlText(*settingsElement)}}),
       [&] { return settings.m_General.LogSaveData == 30; }},
  };
  CLocalEdits& edits = composer.Edits();
  for (const Case& c : cases) {
    // The arrival number is taken before the edit runs, which makes this reply the older one.
    // Taking it after Sent() would turn the first check into the second.
    const uint64_t queued = edits.Arrive(0);
    c.edit();
    edits.Sent(packet);  // as the command link numbers what it sends
    link.sent.clear();
    Apply(c.replyType, c.reply, queued);
    EXPECT_TRUE(c.editShows()) << c.name << ": a reply older than the edit";
    // The chain goes on as it would.
    if (c.replyType == MSG_LIBRARY) {
      EXPECT_EQ(link.SentTypes(), std::vector<uint32_t>{MSG_GET_LIBRARY}) << c.name;
    }
    // The same reply with a fresh arrival number now counts as newer than the edit and must
    // overwrite it.
    Apply(c.replyType, c.reply, edits.Arrive(0));
    EXPECT_FALSE(c.editShows()) << c.name << ": a reply newer than the edit";
  }
  // The figures of a group list that is older than a mask edit are still taken.
  EXPECT_EQ(store.GetGroupRule(3)->m_stats.m_nTraffic, 300);
  // Setting aside an old value is normal and not a failure, so none of the replies may show a box.
  EXPECT_TRUE(views.messages.empty());
}

// The whole load chain over the real command link, worker and reply queue, with the event link connected by
// the views when the group rules have ended.
class LoadChain : public testing::Test, protected AdminStore {
 protected:
  // The transports and the login packet are set before the connection is made, and the worker has
  // its queue before any data can arrive. Connecting the fake transport comes last.
  void SetUp() override {
    serverLink.SetTransportFactory(commandNet.Factory());
    eventLink.SetTransportFactory(eventNet.Factory());
    serverLink.SetLoginPacket(MakePacket(MSG_LOGIN, "login"));
    // The counter goes up only after the dispatcher has returned, so whoever waits for it sees the
    // complete effect of the reply. Only header, fields and arrival number are passed on, so
    // machine lists are read here by the dispatcher.
    queue.SetHandler([this](const LinkReply& reply) {
      dispatcher.Apply(reply.header, reply.fields, reply.arrival);
      ++applied;
    });
    // Plays the part of the main window. The user id is set before connecting, because the
    // registration sent on connection carries it. The number of command packets written by then is
    // kept, to prove where in the load this happened.
    views.onLoggedIn = [this] {
      eventLink.SetUserId(static_cast<uint32_t>(store.GetPurView()->m_nUserId));
      eventLink.ConnectToServer();
      eventNet.Last().Connect();
      commandPacketsAtRegistration = DecodeAll(commandNet.Last().written).size();
    };
    serverLink.Worker().Start(queue);
    serverLink.Reconnect();
    commandNet.Last().Connect();
  }
  // The members are destroyed in reverse order, the queue before the link. Shutting the link down
  // here does it while the queue its worker was started with still exists.
  void TearDown() override { serverLink.Shutdown(); }

  // Sends one reply and waits until it has been applied.
  void Reply(uint32_t type, const FieldList& fields) {
    // The server's packets get a composer of their own, so packing them does not touch the one the
    // client link uses for its requests.
    static CRequestComposer composer;
    std::string packet;
    composer.PackMessage(fields, packet, type);
    // Read before the packet is delivered, so a reply applied quickly is not missed. The wait runs
    // the event loop for up to 5000 ms. On a timeout the assertion only leaves this helper, and
    // the test goes on.
    const size_t before = applied;
    commandNet.Last().Receive(packet);
    ASSERT_TRUE(QTest::qWaitFor([&] { return applied > before; }, 5000)) << type;
  }

  Log log;
  CMachineManager store;
  FakeViews views{&store, log};
  FakeNet commandNet;
  FakeNet eventNet;
  CServerLink serverLink;
  CEventLink eventLink;
  CServerReplyLink replyLink{serverLink};
  CReplyDispatcher dispatcher{replyLink, views, Objects()};
  CReplyQueue queue;
  size_t applied = 0;
  size_t commandPacketsAtRegistration = 0;
};

TEST_F(LoadChain, RepliesInOrderGiveTheExactRequestSequenceAndFillEverything) {
  CPurViewManager rights;
  rights.m_nUserId = 12;
  rights.m_nOPGid = -1;
  rights.m_bSetRule = 1;
  Reply(MSG_LOGIN_OK, Fields({{"xml", XmlText(*rights.ToXml())}}));
  EXPECT_EQ(serverLink.GetState(), CServerLink::kLoggedIn);

  CSettingsMgr sourceSettings;
  sourceSettings.m_General.LogSaveData = 45;
  auto settingsElement = std::make_unique<CXmlElement>(nullptr, u"CSettingsMgr");
  settingsElement->AddChild(sourceSettings.GeneralToXml());
  Reply(MSG_SETTINGS, Fields({{"xml", XmlText(*settingsElement)}}));

  auto user = std::make_unique<CPurViewManager>();
  user->SetUserName("auditor");
  user->m_nUserId = 12;
  CUserManager sourceUsers;
  sourceUsers.AddOrReplace(std::move(user));
  Reply(MSG_USERS, Fields({{"xml", XmlText(*sourceUsers.ToXml())}}));

  CPortDefine sourcePorts;
  sourcePorts.m_nFtpProxyPort = 2121;
  Reply(MSG_PORT_DEFINE, Fields({{"xml", XmlText(*sourcePorts.ToXml())}}));

  CAccountManager sourceAccounts;
  sourceAccounts.SetAccount(u"guest", u"secret", u"");
  Reply(MSG_ACCOUNTS, Fields({{"xml", XmlText(*sourceAccounts.ToXml())}}));

  Reply(MSG_GLOBAL_RULE, Fields({{"xml", XmlText(RuleXml(50, 5, u"全局规则"))}}));
  // Single group rules send no request of their own; only the end message after them moves the
  // load on.
  Reply(MSG_GROUP_RULE, Fields({{"gid", "0"}, {"xml", XmlText(RuleXml(20, 6, u"总部"))}}));
  Reply(MSG_GROUP_RULE, Fields({{"gid", "2"}, {"xml", XmlText(RuleXml(20, 7, u"分部"))}}));
  Reply(MSG_GROUP_RULES_END, {});

  CIPMangager allowed;
  allowed.Add(Ip("10.9.9.9"));
  Reply(MSG_ALLOWED_IPS, Fields({{"xml", XmlText(*allowed.ToXml())}}));
  CIPSectManager idle;
  idle.Add(Ip("10.8.0.1"), Ip("10.8.0.20"));
  Reply(MSG_IDLE_RANGES, Fields({{"xml", XmlText(*idle.ToXml())}}));

  Reply(MSG_MACHINE_LIST_PART,
        Fields({{"xml", XmlText(MachineXml("10.0.0.1/00:00:00:00:00:01/10.0.0.1/0/0/0/0/a/"))},
                {"xml", XmlText(MachineXml("10.0.0.2/00:00:00:00:00:02/10.0.0.2/2/0/0/0/b/"))}}));
  Reply(MSG_MACHINE_LIST_LAST,
        Fields({{"xml", XmlText(MachineXml("10.0.0.3/00:00:00:00:00:03/10.0.0.3/2/0/0/0/c/"))}}));

  // The server's side of the library chain, in the order in which the client asks. A reply of kind
  // 1 comes last and leads to the final request.
  for (int libtype : {3, 2, 4, 5, 6, 7, 8, 9, 10, 1}) {
    CStringLib words;
    words.Add("word" + std::to_string(libtype));
    Reply(MSG_LIBRARY, Fields({{"libtype", std::to_string(libtype)}, {"libxml", XmlText(*words.ToXml())}}));
  }

  const std::vector<DecodedPacket> sent = DecodeAll(commandNet.Last().written);
  std::vector<uint32_t> types;
  for (const DecodedPacket& packet : sent) types.push_back(packet.header.m_dwType);
  // The login, the requests from the settings to the machine list, then 5024 ten times and 4368.
  // The last part of the machine list causes the first 5024 and the libraries 3 to 10 the other
  // nine; kind 1 causes 4368.
  EXPECT_EQ(types, (std::vector<uint32_t>{2,    5045, 5052, 5054, 5062, 85,   88,   52,   70,   38,  5024,
                                          5024, 5024, 5024, 5024, 5024, 5024, 5024, 5024, 5024, 4368}));
  std::vector<std::string> libtypes;
  for (const DecodedPacket& packet : sent) {
    if (packet.header.m_dwType == MSG_GET_LIBRARY) libtypes.push_back(*FindField("libtype", packet.fields));
  }
  EXPECT_EQ(libtypes, (std::vector<std::string>{"3", "2", "4", "5", "6", "7", "8", "9", "10", "1"}));
  for (const DecodedPacket& packet : sent) {
    // The login is left out because it went out before the server had told the client its user id.
    if (packet.header.m_dwType == MSG_LOGIN) continue;
    // A service word of 1 marks an ordinary request, which has the user id in its account word. A
    // session command has the id in the service word itself. User id 12 keeps the two apart.
    if (packet.header.m_dwService == 1) {
      EXPECT_EQ(packet.header.AccountWord(0), 12u) << packet.header.m_dwType;  // ordinary: the user id
    } else {
      EXPECT_EQ(packet.header.m_dwService, 12u) << packet.header.m_dwType;  // session command
    }
  }

  // The event link registered once, with the user id, right after request 52 went out.
  const std::vector<DecodedPacket> events = DecodeAll(eventNet.Last().written);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].header.m_dwType, MSG_EVENT_REGISTER);
  EXPECT_EQ(events[0].header.AccountWord(0), 12u);
  // The eight are 2, 5045, 5052, 5054, 5062, 85, 88 and 52, so the views were told after request
  // 52 was written and before request 70.
  EXPECT_EQ(commandPacketsAtRegistration, 8u);

  // The store and the administration objects hold what the server sent.
  EXPECT_EQ(store.GetPurView()->m_nUserId, 12);
  EXPECT_EQ(settings.m_General.LogSaveData, 45u);
  std::shared_ptr<CPurViewManager> found;
  EXPECT_TRUE(users.FindByName("auditor", found));
  EXPECT_EQ(ports.m_nFtpProxyPort, 2121);
  EXPECT_TRUE(accounts.Exists(u"guest"));
  EXPECT_EQ(store.GetGlobalRule()->m_nSwitchMask, 5);
  EXPECT_EQ(store.GetGroupRule(2)->GetName(), ToAnsi(u"分部"));
  EXPECT_EQ(store.GetGroupRule(2)->m_nSwitchMask, 7);
  EXPECT_TRUE(store.GetNeverBlocked().Contains(Ip("10.9.9.9")));
  EXPECT_EQ(store.GetIdleRanges().Count(), 1u);
  EXPECT_EQ(store.GetMachineCount(), 3);
  ASSERT_NE(store.FindMachineByIp(Ip("10.0.0.3")), nullptr);
  // The 2 in the fourth part of the machine's MI has tied it to the rule of group 2 that was
  // loaded earlier in the chain.
  EXPECT_EQ(store.FindMachineByIp(Ip("10.0.0.3"))->m_pGroupRule, store.GetGroupRule(2));
  // Each kind was sent with a word of its own, such as "word7" for kind 7, so a library stored in
  // the wrong set would be noticed.
  for (int libtype = 1; libtype <= 10; ++libtype) {
    EXPECT_TRUE(store.GetWordLibraries().ForLibType(libtype)->Contains("word" + std::to_string(libtype))) << libtype;
  }
  EXPECT_TRUE(views.messages.empty());
  EXPECT_EQ(std::count(log.begin(), log.end(), "OnLoggedIn"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "SetTimer 100 120000"), 2);  // after the idle ranges and the machines
}

}  // namespace
