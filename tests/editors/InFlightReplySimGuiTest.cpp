// Replies on their way while an editor sends: a poll goes out, the editor's request right behind it in the same
// turn, so the stand-in builds the poll's answer before it reads the edit and the answer arrives after the edit
// has gone. That answer must leave what the edit set; a change made on the server afterwards comes with the
// answer to the next poll.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/MachineRecordParts.h"
#include "common/XMLparse/XmlElement.h"
#include "editors/advrule/core/AdvRuleEdits.h"
#include "editors/backup/core/BackupRuleRequests.h"
#include "editors/bandwidth/core/FluxRuleEdits.h"
#include "editors/filter/core/ContentFilterEdits.h"
#include "editors/simplerule/core/SimpleRuleRequests.h"
#include "sim/SimData.h"
#include "tests/support/ConsoleLinks.h"
#include "tests/support/SimTestClient.h"

namespace {

using Link = CSimServer::Link;

constexpr int kLoadTimeoutMs = 20000;
constexpr int32_t kFluxKind = 2;
constexpr int kFilterKind = 0;

// The name is pasted unescaped as the last slash-separated field of TR, so it must hold no slash,
// quote or other XML markup. The rule is built for the store it will live in, so the server's
// rules need the server's store here.
std::unique_ptr<CAdvRule> NamedRule(CPolicyStore& store, std::u16string_view name) {
  const auto element =
      XmlParseText(u"<CAdvRule><TimeRule TR=\"1/31/8/0/0/18/0/0/" + std::u16string(name) + u"\"/></CAdvRule>");
  auto rule = std::make_unique<CAdvRule>(&store);
  rule->FromXml(element.get());
  return rule;
}

// Holds the server, one logged-in console and a one-shot probe that the reply handler runs.
// PollAcross arms the probe and waits for its result, while Store(), Machine() and Group() reach
// the console's copy; the server's copy is reached through WithData.
class InFlightReplyTest : public testing::Test {
 protected:
  void SetUp() override {
    // The server must be up before the console is made, since the console takes its two ports from
    // it.
    server_ = StartServer();
    ASSERT_TRUE(server_);
    console_ = std::make_unique<ConsoleLinks>(Server().CommandPort(), Server().EventPort());
    // What the edit shows is looked at as soon as the answer has been applied, before any echo of the edit.
    Console().queue.SetHandler([this](const LinkReply& reply) {
      Console().log.push_back("reply " + std::to_string(reply.header.m_dwType));
      Console().dispatcher.Apply(reply.header, reply.fields, reply.arrival);
      // The probe is dropped after its first matching reply, so a later reply of the same type
      // cannot replace the result. It runs after Apply, and therefore sees the store as that
      // answer left it.
      if (probe_ && reply.header.m_dwType == probeType_) {
        probed_ = probe_();
        probe_ = nullptr;
      }
    });
    // Online records reach the store as the machine tree takes them.
    Console().views.onMachineRecord = [this](const CMachineItem& record, uint32_t carried) {
      // A record whose address the store does not hold is ignored here; for a known machine the
      // carried word goes along with the record.
      if (CMachineItem* held = Store().FindMachineByIp(record.m_dwIp)) TakeCarriedParts(*held, record, carried);
    };
    Console().Login("admin", "");
    // The handlers above are in place before Login, so the replies of the login chain pass through
    // them too. The store is read only after the server has logged this message, which gets a
    // limit of 20 seconds.
    ASSERT_TRUE(RunUntil([&] { return Logged(Server(), Link::kCommand, MSG_LIBRARIES_LOADED); }, kLoadTimeoutMs));
    const CMachineItem* machine = nullptr;
    CPolicyStore::MachinePosition position;
    Store().GetFirstMachinePosition(position);
    // Takes the first machine that is neither deleted nor in group 0. Its group serves the group
    // cases, which keeps them apart from the case for the whole network's mask.
    while (const CMachineItem* each = Store().GetNextMachine(position)) {
      if (each->m_nGroup != 0 && each->m_nDeleted == 0) {
        machine = each;
        break;
      }
    }
    ASSERT_NE(machine, nullptr);
    address_ = machine->m_dwIp;
    group_ = machine->m_nGroup;
  }
  // The console goes before the fixture's members do. Its reply handler uses probe_ and probed_,
  // which are declared after console_ and would otherwise be destroyed ahead of it.
  void TearDown() override { console_.reset(); }

  CSimServer& Server() { return server_->Server(); }
  ConsoleLinks& Console() { return *console_; }
  CMachineManager& Store() { return Console().store; }
  CRequestComposer& Composer() { return Console().link.Composer(); }
  PacketSender Send() {
    return [this](std::string packet) { Console().link.SendString(std::move(packet)); };
  }
  // Looks the machine up anew on each call. The address must be in the store, because the pointer
  // is dereferenced unchecked; the same holds for the group below.
  CMachineItem& Machine() { return *Store().FindMachineByIp(address_); }
  CMachineGroup& Group() { return *Store().GetGroupRule(group_); }

  // Sends the poll of type, then runs edit in the same turn; true when shows() held right after the poll's
  // answer (ending in answerType) was applied.
  bool PollAcross(uint32_t poll, uint32_t answerType, const std::function<void()>& edit,
                  const std::function<bool()>& shows) {
    probe_ = shows;
    probeType_ = answerType;
    // Clears the previous result, or the wait below would end at once on the answer to an earlier
    // poll.
    probed_.reset();
    std::string packet;
    // ComposeCommand gives 0 when it fails; the edit is then not run either, and the caller sees
    // false.
    if (Composer().ComposeCommand(poll, 0, packet) == 0) return false;
    Console().link.SendString(std::move(packet));
    // Runs before anything waits for replies, so the poll's answer cannot be applied ahead of the
    // edit. The second poll of a case passes no edit.
    if (edit) edit();
    // False both when no answer comes in time and when shows() did not hold; probed_ is read only
    // once it has a value.
    return RunUntil([&] { return probed_.has_value(); }) && *probed_;
  }
  // Waits until the server has read one more request of type than before.
  bool ServerRead(uint32_t type, size_t before) {
    // The count in before has to be taken ahead of sending, or a request read quickly would
    // already be included and the wait would run out.
    return RunUntil([&] { return Count(type) > before; });
  }
  size_t Count(uint32_t type) {
    const std::vector<uint32_t> types = LoggedTypes(Server(), Link::kCommand);
    return static_cast<size_t>(std::count(types.begin(), types.end(), type));
  }

  std::unique_ptr<CSimServerThread> server_;
  std::unique_ptr<ConsoleLinks> console_;
  uint32_t address_ = 0;
  int32_t group_ = 0;
  std::function<bool()> probe_;
  uint32_t probeType_ = 0;
  // Empty until the probe has run, then what it returned, so "no answer yet" and "the wrong value"
  // stay apart.
  std::optional<bool> probed_;
};

TEST_F(InFlightReplyTest, AnAnswerBuiltBeforeAnEditKeepsWhatTheEditSetAndTheNextAnswerIsTaken) {
  struct Case {
    const char* name;
    uint32_t request;  // the editor's
    uint32_t poll;
    uint32_t answer;
    std::function<void()> edit;                  // as the editor sends it: the copy changed, the request out
    std::function<bool()> editShows;             // what the edit set, in the console's copy
    std::function<void(CSimData&)> laterChange;  // made on the server after the edit; none: no poll carries it
    std::function<bool()> laterShows;
  };
  // Shared by the mask cases: the edit writes it and editShows compares with it. It takes the
  // value the setter stored or returned, so the check holds whatever the setter makes of the
  // requested bits.
  int64_t mask = 0;
  CBandWidthManager::Slot slot;
  slot.m_nEnabled = 1;
  slot.m_nUpKBytes = 123;
  // Takes any rule, so the same lookup serves the console's group and the server's.
  const auto words = [&](CRule& rule) -> CStringLib& {
    return rule.GetContentFilters()->GetCategory(FilterCategoryOf(kFilterKind)).words;
  };
  const Case cases[] = {
      {"274 group mask, group list 83", MSG_SET_SIMPLE_RULE, MSG_GET_GROUP_LIST, MSG_GROUP_LIST,
       [&] {
         // Asking for the complement flips every bit: a mask of 0x51 would ask for
         // 0xFFFFFFFFFFFFFFAE. An answer that restored the old mask could then not pass for the
         // edit.
         SetGroupSimpleRules(Store(), Composer(), Send(), {group_}, ~static_cast<uint64_t>(Group().m_nSwitchMask));
         mask = Group().m_nSwitchMask;
       },
       [&] { return Group().m_nSwitchMask == mask; },
       [&](CSimData& data) { data.Store().GetGroupRule(group_)->m_nSwitchMask = 0x51; },
       [&] { return Group().m_nSwitchMask == 0x51; }},
      {"274 whole network's mask, group list 83", MSG_SET_SIMPLE_RULE, MSG_GET_GROUP_LIST, MSG_GROUP_LIST,
       [&] {
         mask = SetGlobalSimpleRule(Store(), Composer(), Send(),
                                    ~static_cast<uint64_t>(Store().GetGlobalRule()->m_nSwitchMask));
       },
       [&] { return Store().GetGlobalRule()->m_nSwitchMask == mask; },
       [&](CSimData& data) { data.Store().GetGlobalRule()->m_nSwitchMask = 0x52; },
       [&] { return Store().GetGlobalRule()->m_nSwitchMask == 0x52; }},
      {"272 machine mask, online list 49", MSG_SET_MACHINE_RULE, MSG_GET_ONLINE_LIST, MSG_ONLINE_LIST,
       [&] {
         SetMachineSimpleRules(Store(), Composer(), Send(), {address_},
                               ~static_cast<uint64_t>(Machine().GetOwnRule().m_nSwitchMask));
         mask = Machine().GetOwnRule().m_nSwitchMask;
       },
       [&] { return Machine().GetOwnRule().m_nSwitchMask == mask; },
       [&](CSimData& data) { data.FindActiveByIp(address_)->GetOwnRule().m_nSwitchMask = 0x53; },
       [&] { return Machine().GetOwnRule().m_nSwitchMask == 0x53; }},
      {"273 machine backup mask, online list 49", MSG_SET_BACKUP_RULE, MSG_GET_ONLINE_LIST, MSG_ONLINE_LIST,
       [&] {
         SetMachineBackupRules(Store(), Composer(), Send(), {address_},
                               ~static_cast<uint64_t>(Machine().GetOwnRule().m_nBackupMask));
         mask = Machine().GetOwnRule().m_nBackupMask;
       },
       [&] { return Machine().GetOwnRule().m_nBackupMask == mask; },
       [&](CSimData& data) { data.FindActiveByIp(address_)->GetOwnRule().m_nBackupMask = 0x54; },
       [&] { return Machine().GetOwnRule().m_nBackupMask == 0x54; }},
      {"262 machine flux rule, online list 49", MSG_SET_FLUX_RULE, MSG_GET_ONLINE_LIST, MSG_ONLINE_LIST,
       [&] { SetMachineFluxRules(Store(), Composer(), Send(), {address_}, kFluxKind, slot); },
       [&] { return Machine().GetOwnRule().GetBandWidth().GetSlot(kFluxKind) == slot; }, nullptr, nullptr},
      {"139 content filters, group rules 89", MSG_SET_CONTENT_FILTER, MSG_GET_GROUP_RULES, MSG_GROUP_RULES_END,
       [&] {
         // The word goes into the copy first, as the call below is given a group and a kind but no
         // words.
         words(Group()).Add("mine");
         SetGroupContentFilters(Store(), Composer(), Send(), kFilterKind, group_, {group_});
       },
       [&] { return words(Group()).Contains("mine"); },
       [&](CSimData& data) {
         CStringLib& theirs = words(*data.Store().GetGroupRule(group_));
         // Emptied before the new word is added, so laterShows can tell that the answer replaced
         // the console's words and did not merge with them.
         theirs.RemoveAll();
         theirs.Add("theirs");
       },
       [&] { return words(Group()).Contains("theirs") && !words(Group()).Contains("mine"); }},
      {"278 rule list, group rules 89", MSG_ADVANCED_RULE, MSG_GET_GROUP_RULES, MSG_GROUP_RULES_END,
       [&] {
         Group().GetAdvRules()->Add(NamedRule(Store(), u"mine"));
         std::string packet;
         // Here 0 means success, unlike ComposeCommand. A failed assertion leaves only this
         // lambda, with nothing sent.
         ASSERT_EQ(ComposeRuleList(*Group().GetAdvRules(), 20, group_, 0, Composer(), packet), 0u);
         Send()(std::move(packet));
       },
       [&] { return Group().GetAdvRules()->FindByName("mine") != nullptr; },
       [&](CSimData& data) {
         CAdvRuleManager& theirs = *data.Store().GetGroupRule(group_)->GetAdvRules();
         theirs.Clear();
         theirs.Add(NamedRule(data.Store(), u"theirs"));
       },
       [&] {
         // Both halves are needed: the server's rule has arrived, and the console's own rule,
         // cleared on the server, is gone.
         return Group().GetAdvRules()->FindByName("theirs") != nullptr &&
                Group().GetAdvRules()->FindByName("mine") == nullptr;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Counted before the edit goes out, for ServerRead below.
    const size_t edits = Count(c.request);
    EXPECT_TRUE(PollAcross(c.poll, c.answer, c.edit, c.editShows))
        << "the answer built before the edit put the old value back";
    // Without this wait the later change could reach the server's store before the edit and be
    // overwritten by it. It also keeps one case's edit from running into the next.
    ASSERT_TRUE(ServerRead(c.request, edits));
    // The flux case ends here, having no later change to poll for.
    if (!c.laterChange) continue;
    Server().WithData(c.laterChange);
    EXPECT_TRUE(PollAcross(c.poll, c.answer, nullptr, c.laterShows)) << "the answer to a poll sent after the edit";
  }
  // None of the edits or answers may have raised a message for the user.
  EXPECT_TRUE(Console().views.messages.empty());
}

}  // namespace
