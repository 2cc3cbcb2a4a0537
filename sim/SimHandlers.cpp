/*
 * Turns a decoded request into changes of the data set and into coded reply packets. Handle picks
 * a method by message type; that method reads its values by key from the field list, looks up the
 * machine, group or rule concerned, and for an edit checks the user's rights before it changes
 * anything. Answers for the requester go into one list of Replies and news for the logged-in
 * sessions into another, while the two long machine lists pass through a split packer. The methods
 * share the data set and the composer and keep no state between calls. The returned Result
 * separates a request that was dealt with from one refused for lack of rights and one dropped
 * without an answer.
 */
#include "sim/SimHandlers.h"

#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <map>
#include <memory>
#include <optional>

#include "common/AnsiCodec.h"
#include "common/ModelText.h"
#include "common/TextHelpers.h"
#include "common/XMLparse/XmlElement.h"
#include "common/XmlValues.h"
#include "link/MessageTypes.h"
#include "link/RequestComposer.h"
#include "sim/SimData.h"
#include "sim/SimXml.h"

namespace {

using Result = CSimHandlers::Result;

// Literals in this source are UTF-8, while the texts in the packets are ANSI, so fixed Chinese
// texts pass through here before they are stored or sent.
std::string Ansi(std::string_view utf8) { return ToAnsi(FromUtf8(utf8)); }

// Names travel in '/'-separated texts, so a '/' would shift the fields behind it.
std::string WithoutSeparators(std::string text) {
  std::replace(text.begin(), text.end(), '/', '_');
  return text;
}

// The steady clock does not jump when the system time is set, so the value is good for measuring
// elapsed time but is no time of day.
int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Both conditions must hold: group -1, which stands for the whole network, and the right to set
// rules. This is not the super administrator test, which compares the user id with 0.
bool IsAdministrator(const CPurViewManager& user) { return user.m_nOPGid == -1 && user.m_bSetRule == 1; }
bool MayManage(const CPurViewManager& user, int32_t group) { return user.MaySetRule(u"", group); }

// A missing field and an empty one both come back as an empty string; a caller that must tell them
// apart has to use FindField itself.
std::string Text(std::string_view key, const FieldList& fields) {
  const std::string* value = FindField(key, fields);
  return value ? *value : std::string();
}

// A missing or empty field gives nullopt, so that each caller can choose its own default with
// value_or. Text that is present goes to FieldInt32 as it is.
std::optional<int32_t> Int(std::string_view key, const FieldList& fields) {
  const std::string* value = FindField(key, fields);
  if (!value || value->empty()) return std::nullopt;
  return FieldInt32(*value);
}

// A usable machine address: not 0 and not 255.255.255.255.
std::optional<uint32_t> Address(std::string_view text) {
  // Addresses stay in network byte order. The two refused values read the same in either order, so
  // they can be compared without ntohl.
  const auto address = ParseIp(text);
  if (!address || *address == 0 || *address == 0xFFFFFFFFu) return std::nullopt;
  return address;
}

// A MAC text of six hexadecimal groups, or all zero.
void Mac(std::string_view text, uint8_t mac[6]) { ParseMacSep(mac, text, ':'); }

// Gives null when the request has no "xml" field, so callers must test the result before they use
// the element.
std::unique_ptr<CXmlElement> Xml(const FieldList& fields) {
  const std::string* xml = FindField("xml", fields);
  return xml ? XmlParseBytes(xml->data(), xml->size()) : nullptr;
}

// Does by hand what AddXmlField does for the key "xml", for replies that carry their document
// under another key.
void AddXmlFieldAs(std::string_view key, const CXmlElement& element, FieldList& list) {
  std::u16string text;
  element.ToString(text, false);
  AddStringField(key, ToUtf8(text), list);
}

std::string MacText(const uint8_t mac[6]) {
  std::string text;
  MacToStdString(mac, text);
  return text;
}

// The two tables below sort message types by the form of their packet header. They have no part in
// the dispatch, so a new request needs its case in Handle as well as an entry here if its header
// has this form.
constexpr uint32_t kSessionCommands[] = {MSG_RESET_BOUND_IPS, MSG_GET_SETTINGS,         MSG_GET_USERS,
                                         MSG_GET_PORT_DEFINE, MSG_GET_ACCOUNTS,         MSG_STOP_SERVICE,
                                         MSG_RESTART_SERVER,  MSG_RESTORE_FACTORY_RULES};
constexpr uint32_t kDirectPacks[] = {MSG_IDLE_RANGES, MSG_SET_FLUX_RULE, MSG_SET_MACHINE_RULE, MSG_SET_BACKUP_RULE};

}  // namespace

bool CSimHandlers::IsSessionCommand(uint32_t type) {
  return std::find(std::begin(kSessionCommands), std::end(kSessionCommands), type) != std::end(kSessionCommands);
}

bool CSimHandlers::IsDirectPack(uint32_t type) {
  return std::find(std::begin(kDirectPacks), std::end(kDirectPacks), type) != std::end(kDirectPacks);
}

// Takes ownership of the element and frees it on return. With a null element nothing is appended,
// so the requester then gets no packet at all.
void CSimHandlers::XmlReply(uint32_t type, std::unique_ptr<CXmlElement> element, std::vector<std::string>& out) {
  if (!element) return;
  FieldList fields;
  AddXmlField(*element, fields);
  out.push_back(Pack(type, fields));
}

// The packet starts out empty and is returned as the composer leaves it. Library relies on this
// and takes an empty result as a failure.
std::string CSimHandlers::Pack(uint32_t type, const FieldList& fields) {
  std::string packet;
  composer_.PackMessage(fields, packet, type);
  return packet;
}

// Without sendNow the sink keeps a reference to replies.toSender, so replies must outlive the
// packer that uses the sink.
CSplitPacker::Sink CSimHandlers::SplitSink(Replies& replies) {
  if (!replies.sendNow) {
    return [&out = replies.toSender](std::string&& packet) { out.push_back(std::move(packet)); };
  }
  // Packets queued earlier must leave before the first split packet, or the receiver would see
  // them out of order. The list is then cleared so that they are not sent a second time.
  for (std::string& packet : replies.toSender) replies.sendNow(std::move(packet));
  replies.toSender.clear();
  return replies.sendNow;
}

void CSimHandlers::Error(uint32_t type, std::string_view utf8, Replies& replies) {
  FieldList fields;
  AddStringField("errstr", Ansi(utf8), fields);
  replies.toSender.push_back(Pack(type, fields));
}

// Queues the error text and returns kRefused in one step, so a handler can leave with "return
// Denied(replies)".
Result CSimHandlers::Denied(Replies& replies) {
  Error(MSG_ERROR_20, "错误:您的用户权限不够!", replies);
  return Result::kRefused;
}

std::string CSimHandlers::LoginAccepted(const CPurViewManager& user) {
  // Works on a copy, because clearing the password on the user's own record would destroy the
  // digest that later logins are compared with.
  CPurViewManager rights = user;
  rights.SetPassword("");  // the console does not need the digest back
  FieldList fields;
  AddXmlField(*rights.ToXml(), fields);
  return Pack(MSG_LOGIN_OK, fields);
}

std::string CSimHandlers::LoginRefused() {
  FieldList fields;
  // A field list may hold the same key more than once; the two lines of the message are two
  // "errstr" fields, in reading order.
  AddStringField("errstr", Ansi("错误:用户名或密码不正确!"), fields);
  AddStringField("errstr", Ansi("请检查用户名和密码后重新登录."), fields);
  return Pack(MSG_LOGIN_REFUSED, fields);
}

// Reuses Settings with a list of its own and takes the single packet out of it. The result is an
// empty string if no packet was made.
std::string CSimHandlers::SettingsUpdate() {
  std::vector<std::string> out;
  Settings(MSG_SETTINGS_UPDATE, out);
  return out.empty() ? std::string() : out.front();
}

// Rights are not checked here but in the editing methods, because the group concerned is known
// only after the fields are read. kHandled also covers requests answered with an error text, such
// as a malformed address; kIgnored means that nothing was queued.
Result CSimHandlers::Handle(uint32_t type, const FieldList& fields, const CPurViewManager& user, Replies& replies) {
  auto& out = replies.toSender;
  CMachineManager& store = data_.Store();
  FieldList reply;
  switch (type) {
    case MSG_GET_SETTINGS:
      Settings(MSG_SETTINGS, out);
      return Result::kHandled;
    case MSG_GET_USERS:
      Users(user, replies);
      return Result::kHandled;
    case MSG_GET_PORT_DEFINE:
      XmlReply(MSG_PORT_DEFINE, data_.Ports().ToXml(), out);
      return Result::kHandled;
    case MSG_GET_ACCOUNTS:
      XmlReply(MSG_ACCOUNTS, data_.Accounts().ToXml(), out);
      return Result::kHandled;
    case MSG_GET_GLOBAL_RULE:
      XmlReply(MSG_GLOBAL_RULE, RuleToXml(*store.GetGlobalRule()), out);
      return Result::kHandled;
    case MSG_GET_GROUP_RULES:
      GroupRules(replies);
      return Result::kHandled;
    case MSG_GET_ALLOWED_IPS:
      XmlReply(MSG_ALLOWED_IPS, store.GetNeverBlocked().ToXml(), out);
      return Result::kHandled;
    case MSG_GET_IDLE_RANGES:
      XmlReply(MSG_IDLE_RANGES, store.GetIdleRanges().ToXml(), out);
      return Result::kHandled;
    case MSG_GET_MACHINE_LIST: {
      // Each machine's text is made while the packets before it are coded and sent.
      CSplitPacker packer(composer_, MSG_MACHINE_LIST_PART, MSG_MACHINE_LIST_LAST, SplitSink(replies));
      // The list "reply" serves as a one-field workspace: the field is built in it, moved into the
      // packer, and the emptied entry is cleared away before the next machine.
      for (const CMachineItem* machine : data_.ActiveMachines()) {
        AddXmlField(*MachineToXml(*machine), reply);
        packer.Add(std::move(reply.back()));
        reply.clear();
      }
      packer.Finish();
      return Result::kHandled;
    }
    case MSG_GET_LIBRARY:
      return Library(fields, replies);
    // This is a notice that needs no answer. It has its own case so that it counts as handled
    // rather than as an unknown type.
    case MSG_LIBRARIES_LOADED:
      return Result::kHandled;
    case MSG_GET_ONLINE_LIST:
      OnlineList(replies);
      return Result::kHandled;
    case MSG_GET_GROUP_LIST:
      GroupList(replies);
      return Result::kHandled;

    case MSG_ADD_MACHINE:
      return AddMachine(fields, user, replies);
    case MSG_MODIFY_MACHINE:
      return ModifyMachine(fields, user, replies);
    case MSG_DELETE_MACHINE:
      return DeleteMachine(fields, user, replies);
    case MSG_MOVE_MACHINE:
      return MoveMachine(fields, user, replies);
    case MSG_DELETE_GROUP_MACHINES:
      return DeleteGroupMachines(fields, user, replies);
    case MSG_ADD_IP_RANGE:
      return MoveIpRange(fields, user, replies);
    case MSG_ADD_GROUP:
      return AddGroup(fields, user, replies);
    case MSG_DELETE_GROUP:
      return DeleteGroup(fields, user, replies);
    case MSG_RENAME_GROUP:
      return RenameGroup(fields, user, replies);

    case MSG_SET_SIMPLE_RULE:
      return SimpleRule(fields, user, replies);
    case MSG_ADVANCED_RULE:
      return AdvancedRule(fields, user, replies);
    case MSG_SET_CONTENT_FILTER:
      return ContentFilter(fields, user, replies);
    case MSG_SET_FLUX_RULE:
    case MSG_SET_MACHINE_RULE:
    case MSG_SET_BACKUP_RULE:
      return MachineRules(type, fields, user, replies);
    case MSG_ADD_ALLOWED_IP:
    case MSG_REMOVE_ALLOWED_IP:
      return NeverBlocked(type, fields, user, replies);
    case MSG_IDLE_RANGES:
      return IdleRanges(fields, user, replies);
    case MSG_ADD_LIBRARY_WORD:
    case MSG_REMOVE_LIBRARY_WORD:
      return LibraryWord(type, fields, user, replies);

    case MSG_SET_SETTINGS:
      return SaveSettings(fields, user, replies);
    case MSG_RESET_BOUND_IPS:
    case MSG_EXPORT_SETTINGS:
    case MSG_IMPORT_SETTINGS:
    case MSG_STOP_SERVICE:
    case MSG_RESTART_SERVER:
    case MSG_RESTORE_FACTORY_RULES:
      return Service(type, fields, user, replies);
    default:
      return Result::kIgnored;
  }
}

// The load chain and the polls.

void CSimHandlers::Settings(uint32_t type, std::vector<std::string>& out) {
  // The group lines come from the store and not from the settings object, so they are gathered
  // first and merged into the same document.
  std::vector<std::string> groupLines;
  data_.Store().ListGroups(groupLines);
  XmlReply(type, SettingsToXml(data_.Settings(), groupLines), out);
}

// The reply has the same shape for everybody, a user manager document; what differs is how many
// user records it contains.
void CSimHandlers::Users(const CPurViewManager& user, Replies& replies) {
  FieldList fields;
  if (user.m_nUserId == 0) {
    AddXmlField(*data_.Users().ToXml(), fields);
  } else {
    // Only the super administrator edits the users; everybody else learns only about themselves.
    CXmlElement element(nullptr, u"CUserManager");
    XmlSetInt(element, u"m_nUserId", data_.Users().m_nUserId);
    std::shared_ptr<CPurViewManager> own;
    // The own record is looked up again in the current data. If it has been removed since the
    // login, the document goes out without a child.
    if (data_.Users().FindById(user.m_nUserId, own)) element.AddChild(own->ToXml());
    AddXmlField(element, fields);
  }
  replies.toSender.push_back(Pack(MSG_USERS, fields));
}

// Sends one packet per group in use and then an end packet. The end packet also goes out when no
// group is in use, since it tells the console that the list is complete.
void CSimHandlers::GroupRules(Replies& replies) {
  for (int32_t index = 0; index < CSimData::kListedGroups; ++index) {
    const CMachineGroup* group = data_.UsedGroup(index);
    if (!group) continue;
    FieldList fields;
    AddIntField("gid", index, fields);
    AddXmlField(*RuleToXml(*group), fields);
    replies.toSender.push_back(Pack(MSG_GROUP_RULE, fields));
  }
  replies.toSender.push_back(Pack(MSG_GROUP_RULES_END, {}));
}

// A failure is answered with its own message type and still counts as handled, so the console is
// not left waiting for a library that does not come.
Result CSimHandlers::Library(const FieldList& fields, Replies& replies) {
  const int32_t libtype = Int("libtype", fields).value_or(-1);
  const CStringLib* set = data_.Store().GetWordLibraries().ForLibType(libtype);
  if (!set) {
    replies.toSender.push_back(Pack(MSG_LIBRARY_FAILED, {}));
    return Result::kHandled;
  }
  FieldList reply;
  AddIntField("libtype", libtype, reply);
  AddXmlFieldAs("libxml", *set->ToXml(), reply);
  std::string packet = Pack(MSG_LIBRARY, reply);
  // The packet is empty when the library could not be packed; the console then gets the failure
  // message instead of an empty packet.
  replies.toSender.push_back(packet.empty() ? Pack(MSG_LIBRARY_FAILED, {}) : std::move(packet));
  return Result::kHandled;
}

void CSimHandlers::OnlineList(Replies& replies) {
  // The statistics are moved up to the present before any line is written, so that the whole list
  // shows the same moment.
  data_.AdvanceStatistics(NowMs());
  CSplitPacker packer(composer_, MSG_ONLINE_UPDATE, MSG_ONLINE_LIST, SplitSink(replies));
  FieldList line;
  // As in the machine list, one field at a time is built, moved into the packer and cleared. The
  // packets before the last have the update type, and the last one has the list type.
  for (const CMachineItem* machine : data_.ActiveMachines()) {
    AddStringField("onlist", OnlineLine(*machine), line);
    packer.Add(std::move(line.back()));
    line.clear();
  }
  packer.Finish();
}

// Adds up the machines' own counters in one pass, for the whole network and per group. With
// traffic 10 in group 0 and 5 in group 3, the line for -1 shows 15, the line for group 0 shows 10
// and the line for group 3 shows 5.
void CSimHandlers::GroupList(Replies& replies) {
  struct Sum {
    int64_t traffic = 0, online = 0;
    int32_t clicks = 0, machines = 0;
    void Add(const CMachineItem& machine) {
      const auto& stats = machine.GetOwnRule().m_stats;
      traffic += stats.m_nTraffic;
      online += stats.m_nOnlineTime;
      clicks += stats.m_nClickCount;
      ++machines;
    }
  };
  data_.AdvanceStatistics(NowMs());
  Sum all;
  std::map<int32_t, Sum> groups;
  for (const CMachineItem* machine : data_.ActiveMachines()) {
    all.Add(*machine);
    // The map creates a group's sum at its first machine. A machine whose group is not in use
    // still counts in the total, although no line is written for that group.
    groups[machine->m_nGroup].Add(*machine);
  }
  FieldList fields;
  const CRule& global = *data_.Store().GetGlobalRule();
  // The total goes first, under the group number -1 and with the switch mask of the global rule.
  AddStringField("glist", GroupLine(-1, 1, global.m_nSwitchMask, all.traffic, all.online, all.clicks, all.machines),
                 fields);
  for (int32_t index = 0; index < CSimData::kListedGroups; ++index) {
    const CMachineGroup* group = data_.UsedGroup(index);
    if (!group) continue;
    // For a group without machines this lookup inserts a sum of zeros, so a group in use gets its
    // line even when it is empty.
    const Sum& sum = groups[index];
    AddStringField(
        "glist", GroupLine(index, 1, group->m_nSwitchMask, sum.traffic, sum.online, sum.clicks, sum.machines), fields);
  }
  replies.toSender.push_back(Pack(MSG_GROUP_LIST, fields));
}

// Machines and groups.

Result CSimHandlers::AddMachine(const FieldList& fields, const CPurViewManager& user, Replies& replies) {
  // The checks run in a fixed order: the address must be usable, then the user must have rights
  // over the target group, and only then is he told whether the address is already taken.
  const auto ip = Address(Text("ip", fields));
  const int32_t gid = Int("gid", fields).value_or(0);
  if (!ip) {
    Error(MSG_ERROR_20, "错误:IP地址不正确!", replies);
    return Result::kHandled;
  }
  if (!MayManage(user, gid)) return Denied(replies);
  if (data_.FindActiveByIp(*ip)) {
    Error(MSG_ERROR_20, "错误:这个IP地址的机器已经存在!", replies);
    return Result::kHandled;
  }
  uint8_t mac[6];
  Mac(Text("mac", fields), mac);
  std::string name = Text("host", fields);
  // Keeps the host name up to the first dot: "pc7.office.lan" becomes "pc7". A name without a dot
  // stays whole, because find then gives npos.
  name = name.substr(0, name.find('.'));
  CMachineItem* machine = data_.AddMachine(*ip, mac, WithoutSeparators(name), "", gid);

  // The reply is built from the stored record and not from the request, so the sessions see the
  // values that were really kept.
  FieldList reply;
  AddIpField("ip", machine->m_dwIp, reply);
  AddStringField("mac", MacText(machine->m_mac), reply);
  AddIntField("gid", machine->m_nGroup, reply);
  AddStringField("host", machine->GetMachineName(), reply);
  replies.toSessions.push_back(Pack(MSG_MACHINE_INFO, reply));
  return Result::kHandled;
}

Result CSimHandlers::ModifyMachine(const FieldList& fields, const CPurViewManager& user, Replies& replies) {
  const auto ip = Address(Text("ip", fields));
  uint8_t mac[6];
  Mac(Text("mac", fields), mac);
  // "rtype" tells which of the two identifies the machine: 1, also the default, means the MAC,
  // anything else the address.
  const bool macKnown = Int("rtype", fields).value_or(1) == 1;
  // With a known MAC the record may have moved to the address in "ip"; otherwise the address finds it.
  CMachineItem* machine = macKnown ? data_.FindActiveByMac(mac) : nullptr;
  // An unknown MAC falls back to the address. The address is needed in either case, because the
  // record is brought to it below.
  if (!machine && ip) machine = data_.FindActiveByIp(*ip);
  if (!machine || !ip) {
    Error(MSG_ERROR_24, "错误:没有找到要修改的机器!", replies);
    return Result::kHandled;
  }
  // Rights are checked against the group the machine is in now, before any field of the record
  // changes.
  if (!MayManage(user, machine->m_nGroup)) return Denied(replies);
  if (machine->m_dwIp != *ip) {
    // Read before the rekey, because the pointer is replaced there. It is written back afterwards,
    // so a change of address does not alter the online state.
    const int32_t online = machine->m_nOnline;
    // An address held by another active machine is never taken over. A null from RekeyMachine
    // leads to the same error text. A record found by its address does not get here, since the two
    // addresses are then equal.
    machine = data_.FindActiveByIp(*ip) ? nullptr : data_.Store().RekeyMachine(machine->m_dwIp, *ip);
    if (!machine) {
      Error(MSG_ERROR_24, "错误:新的IP地址已经被其他机器使用!", replies);
      return Result::kHandled;
    }
    machine->m_nOnline = online;
  }
  // A new MAC is stored only when the MAC did not serve as the search key. A zero MAC means that
  // the field was missing or unreadable and must not wipe the stored one.
  if (!macKnown && !IsMacZero(mac)) data_.Store().SetMachineMac(machine, mac);
  if (const auto bound = ParseIp(Text("bip", fields))) machine->m_dwBoundIp = *bound;
  // The name is written on every successful edit, so a request without "uhost" clears it.
  machine->SetMarkName(WithoutSeparators(Text("uhost", fields)));
  return Result::kHandled;
}

Result CSimHandlers::DeleteMachine(const FieldList& fields, const CPurViewManager& user, Replies& replies) {
  const auto ip = Address(Text("ip", fields));
  CMachineItem* machine = ip ? data_.FindActiveByIp(*ip) : nullptr;
  // A machine that is already gone gets no error text; the request is simply dropped.
  if (!machine) return Result::kIgnored;
  if (!MayManage(user, machine->m_nGroup)) return Denied(replies);
  data_.Store().MarkMachineDeleted(*machine);
  return Result::kHandled;
}

Result CSimHandlers::MoveMachine(const FieldList& fields, const CPurViewManager& user, Replies& replies) {
  const auto ip = Address(Text("ip", fields));
  CMachineItem* machine = ip ? data_.FindActiveByIp(*ip) : nullptr;
  if (!machine) return Result::kIgnored;
  const int32_t to = Int("tgid", fields).value_or(0);
  // The user needs rights over both the group the machine leaves and the group asked for;
  // otherwise he could pull in or push out machines of groups he does not manage.
  if (!MayManage(user, machine->m_nGroup) || !MayManage(user, to)) return Denied(replies);
  // As the console does: a group that is not in use sends the machine to group 0.
  data_.MoveMachine(*machine, data_.UsedGroup(to) ? to : 0);
  return Result::kHandled;
}

Result CSimHandlers::DeleteGroupMachines(const FieldList& fields, const CPurViewManager& user, Replies& replies) {
  // A missing "gid" becomes -1 and not 0, so that an incomplete request cannot empty group 0.
  const int32_t gid = Int("gid", fields).value_or(-1);
  if (!data_.UsedGroup(gid)) return Result::kIgnored;
  if (!IsAdministrator(user)) return Denied(replies);
  // Records are marked while the list from ActiveMachines is being walked, so that list must not
  // change under the loop.
  for (CMachineItem* machine : data_.ActiveMachines()) {
    if (machine->m_nGroup == gid) data_.Store().MarkMachineDeleted(*machine);
  }
  return Result::kHandled;
}

Result CSimHandlers::MoveIpRange(const FieldList& fields, const CPurViewManager& user, Replies& replies) {
  const auto first = ParseIp(Text("stip", fields));
  const auto last = ParseIp(Text("eip", fields));
  const int32_t gid = Int("gid", fields).value_or(-1);
  if (!first || !last || !data_.UsedGroup(gid)) return Result::kIgnored;
  if (!IsAdministrator(user)) return Denied(replies);
  for (CMachineItem* machine : data_.ActiveMachines()) {
    const uint32_t host = ntohl(machine->m_dwIp);
    // Both ends belong to the range. If the first address is above the last, no machine matches,
    // and the request still counts as handled.
    if (host >= ntohl(*first) && host <= ntohl(*last)) data_.MoveMachine(*machine, gid);
  }
  return Result::kHandled;
}

Result CSimHandlers::AddGroup(const FieldList& fields, const CPurViewManager& user, Replies& replies) {
  if (!IsAdministrator(user)) return Denied(replies);
  std::string name = WithoutSeparators(Text("gname", fields));
  if (name.empty()) name = Ansi("新组");
  // Groups live in a fixed number of slots; a negative index means that none is free.
  const int32_t index = data_.FreeGroupIndex();
  if (index < 0) {
    Error(MSG_ERROR_20, "错误:组的数量已经达到上限!", replies);
    return Result::kHandled;
  }
  CMachineGroup& group = *data_.Store().GetGroupRule(index);
  // Clear has to come first, since the slot may have belonged to a deleted group; the masks, the
  // used mark and the name are set on the emptied slot.
  group.Clear();
  group.m_nSwitchMask = 0;
  group.m_nBackupMask = 0;
  group.m_nUsed = 1;
  group.SetName(name);

  FieldList reply;
  AddStringField("gname", group.GetName(), reply);
  // The sessions learn the slot number from this reply, and later requests name the group by it.
  AddIntField("gid", index, reply);
  replies.toSessions.push_back(Pack(MSG_GROUP_ADDED, reply));
  return Result::kHandled;
}

Result CSimHandlers::DeleteGroup(const FieldList& fields, const CPurViewManager& user, Replies& replies) {
  const int32_t gid = Int("gid", fields).value_or(-1);
  // Group 0 has to exist, because the machines of deleted groups are moved into it. This is tested
  // before the rights, so an administrator gets the same text.
  if (gid == 0) {
    Error(MSG_ERROR_20, "错误:对不起,00组不能删除!", replies);
    return Result::kHandled;
  }
  CMachineGroup* group = data_.UsedGroup(gid);
  if (!group) return Result::kIgnored;
  if (!IsAdministrator(user)) return Denied(replies);
  // The machines leave before the group is cleared, so that no active machine is left pointing to
  // a group out of use.
  for (CMachineItem* machine : data_.ActiveMachines()) {
    if (machine->m_nGroup == gid) data_.MoveMachine(*machine, 0);
  }
  group->Clear();
  group->m_nUsed = 0;
  // The freed slot gets a default name ending in its number, for example 5 for group 5. It is set
  // after Clear so that it remains.
  group->SetName(Ansi("默认组") + std::to_string(gid));

  FieldList reply;
  AddIntField("gid", gid, reply);
  replies.toSessions.push_back(Pack(MSG_GROUP_DELETED, reply));
  return Result::kHandled;
}

Result CSimHandlers::RenameGroup(const FieldList& fields, const CPurViewManager& user, Replies& replies) {
  const int32_t gid = Int("gid", fields).value_or(-1);
  const std::string name = WithoutSeparators(Text("gname", fields));
  CMachineGroup* group = data_.UsedGroup(gid);
  // An empty name is dropped here, unlike in AddGroup, which replaces it with a default name.
  if (!group || name.empty()) return Result::kIgnored;
  if (!MayManage(user, gid)) return Denied(replies);
  group->SetName(name);
  return Result::kHandled;
}

// Rules, addresses and libraries.

Result CSimHandlers::SimpleRule(const FieldList& fields, const CPurViewManager& user, Replies& replies) {
  const int32_t rtype = Int("rtype", fields).value_or(0);
  // "rid" is the 32-bit id written as the bytes of an address.
  const auto rid = ParseIp(Text("rid", fields));
  if (!rid) return Result::kIgnored;
  const int32_t id = static_cast<int32_t>(*rid);
  CRule* rule = nullptr;
  // 50 selects the global rule, which needs an administrator, and 20 the rule of a group, which
  // needs rights over that group. AdvancedRule uses the same two numbers.
  if (rtype == 50) {
    if (!IsAdministrator(user)) return Denied(replies);
    rule = data_.Store().GetGlobalRule();
  } else if (rtype == 20) {
    if (!MayManage(user, CPolicyStore::NormalGroup(id))) return Denied(replies);
    rule = data_.Store().GetGroupRule(id);
  } else {
    return Result::kIgnored;
  }
  // The 64-bit mask is replaced as a whole, not merged, so the console has to send the switches it
  // does not change as well.
  rule->m_nSwitchMask = FieldInt64(Text("rvalue", fields));
  return Result::kHandled;
}

Result CSimHandlers::AdvancedRule(const FieldList& fields, const CPurViewManager& user, Replies& replies) {
  const int32_t rtype = Int("rtype", fields).value_or(0);
  // Here "rid" is a plain decimal number, not an address text as in SimpleRule. It is normalised
  // once, so the rights check, the lookup and the reply use the same group.
  const int32_t rid = CPolicyStore::NormalGroup(Int("rid", fields).value_or(0));
  const auto element = Xml(fields);
  CRule* rule = nullptr;
  if (rtype == 50) {
    if (!IsAdministrator(user)) return Denied(replies);
    rule = data_.Store().GetGlobalRule();
  } else if (rtype == 20) {
    if (!MayManage(user, rid)) return Denied(replies);
    rule = data_.Store().GetGroupRule(rid);
  }
  // The order matters: a missing rule or document ends the test before FromXml is called. An
  // unknown "rtype" also ends here, because rule is still null.
  if (!rule || !element || !rule->GetAdvRules()->FromXml(element.get())) return Result::kIgnored;

  FieldList reply;
  AddIntField("rtype", rtype, reply);
  // The global rule has no group, so it goes out as -1, whatever "rid" the request carried.
  AddIntField("rid", rtype == 50 ? -1 : rid, reply);
  AddXmlField(*rule->GetAdvRules()->ToXml(), reply);
  replies.toSessions.push_back(Pack(MSG_ADVANCED_RULE, reply));
  return Result::kHandled;
}

Result CSimHandlers::ContentFilter(const FieldList& fields, const CPurViewManager& user, Replies& replies) {
  const int32_t gid = CPolicyStore::NormalGroup(Int("gid", fields).value_or(0));
  const auto element = Xml(fields);
  if (!element) return Result::kIgnored;
  if (!MayManage(user, gid)) return Denied(replies);
  // The document holds a single filter item, which is applied to the filters the group already
  // has; if it is not accepted, the request counts as ignored.
  return data_.Store().GetGroupRule(gid)->GetContentFilters()->ItemFromXml(element.get()) ? Result::kHandled
                                                                                          : Result::kIgnored;
}

// One request can carry a field for each of many machines. They are judged one by one, so a
// malformed entry, an unknown machine or a lack of rights skips that entry and the others still
// take effect.
Result CSimHandlers::MachineRules(uint32_t type, const FieldList& fields, const CPurViewManager& user,
                                  Replies& replies) {
  // flv: ip/MAC/kind/nine values; srule: MAC/ip/mask.
  const bool flux = type == MSG_SET_FLUX_RULE;
  const std::string_view key = flux ? "flv" : "srule";
  bool applied = false, denied = false;
  for (const Field& field : fields) {
    if (!EqualsNoCase(field.key, key)) continue;
    std::vector<std::string> parts;
    SplitFields(field.value, parts);
    // Shorter entries are skipped, because the fixed positions below would reach past the end. For
    // a flux entry 12 is the three leading parts plus nine values.
    if (parts.size() < (flux ? 12u : 3u)) continue;
    // The address is the first part of a flux entry but the second part of the other two kinds.
    const auto ip = Address(parts[flux ? 0 : 1]);
    CMachineItem* machine = ip ? data_.FindActiveByIp(*ip) : nullptr;
    if (!machine) continue;
    if (!MayManage(user, machine->m_nGroup)) {
      denied = true;
      continue;
    }
    CRule& own = machine->GetOwnRule();
    if (flux) {
      std::string values;
      // Parts 3 to 11 are joined again into one text, the form ParseType expects, while part 2
      // names the kind of limit they belong to.
      for (size_t i = 3; i < 12; ++i) AppendString(values, parts[i]);
      applied |= own.GetBandWidth().ParseType(FieldInt32(parts[2]), values);
    } else {
      (type == MSG_SET_MACHINE_RULE ? own.m_nSwitchMask : own.m_nBackupMask) = FieldInt64(parts[2]);
      applied = true;
    }
  }
  // The refusal is reported once, however many entries it concerned. If at least one other entry
  // was applied, the request still counts as handled and the result of Denied is left unused.
  if (denied) {
    Denied(replies);
    if (!applied) return Result::kRefused;
  }
  return applied ? Result::kHandled : Result::kIgnored;
}

Result CSimHandlers::NeverBlocked(uint32_t type, const FieldList& fields, const CPurViewManager& user,
                                  Replies& replies) {
  const auto ip = ParseIp(Text("ip", fields));
  if (!ip) return Result::kIgnored;
  if (!IsAdministrator(user)) return Denied(replies);
  CIPMangager& set = data_.Store().GetNeverBlocked();
  if (type == MSG_ADD_ALLOWED_IP)
    set.Add(*ip);
  else
    set.Remove(*ip);
  return Result::kHandled;
}

Result CSimHandlers::IdleRanges(const FieldList& fields, const CPurViewManager& user, Replies& replies) {
  const auto element = Xml(fields);
  // The root tag is checked before the rights, so a document of another kind is ignored and not
  // answered with an error.
  if (!element || !element->IsTag(u"CIPSectManager")) return Result::kIgnored;
  if (!IsAdministrator(user)) return Denied(replies);
  data_.Store().GetIdleRanges().FromXml(element.get());
  return Result::kHandled;
}

Result CSimHandlers::LibraryWord(uint32_t type, const FieldList& fields, const CPurViewManager& user,
                                 Replies& replies) {
  // The pointer refers to the set inside the store, so Add and Remove below take effect there
  // directly. It is null when the type has no library.
  CStringLib* set = data_.Store().GetWordLibraries().ForLibType(Int("libtype", fields).value_or(-1));
  const std::string word = Text("kvalue", fields);
  // A '/' would split the word when the library is read back.
  if (!set || word.empty() || word.find('/') != std::string::npos) return Result::kIgnored;
  if (!IsAdministrator(user)) return Denied(replies);
  if (type == MSG_ADD_LIBRARY_WORD)
    set->Add(word);
  else
    set->Remove(word);
  return Result::kHandled;
}

// Administration.

Result CSimHandlers::SaveSettings(const FieldList& fields, const CPurViewManager& user, Replies& replies) {
  // One message type serves for several kinds of settings; the tag of the root element decides
  // which part of the data is replaced.
  const auto element = Xml(fields);
  if (!element) return Result::kIgnored;
  CSettingsMgr& settings = data_.Settings();
  if (element->IsTag(u"CUserManager")) {
    // The user list asks for more than administrator rights: only user id 0 may change it.
    if (user.m_nUserId != 0) return Denied(replies);
    // The new list is completed on the side and swapped in at the end, so the present list can
    // still be searched for the record of user 0.
    auto users = std::make_unique<CUserManager>();
    users->FromXml(element.get());
    std::shared_ptr<CPurViewManager> record;
    // The super administrator cannot be saved away.
    if (!users->FindById(0, record) && data_.Users().FindById(0, record))
      users->AddOrReplace(std::make_unique<CPurViewManager>(*record));
    // Has to follow the lookup above, which reads the old list. Save then works on the new one,
    // because data_.Users() is asked for again.
    data_.ReplaceUsers(std::move(users));
    data_.Users().Save();
    return Result::kHandled;
  }
  if (!IsAdministrator(user)) return Denied(replies);
  if (element->IsTag(u"Gernel")) {
    // The copy must be made before GeneralFromXml, which can leave folders empty that the document
    // does not mention.
    CSettingsMgr::General before = settings.m_General;
    settings.GeneralFromXml(element.get());
    // Folders the console left out keep the server's values.
    for (auto folder :
         {&CSettingsMgr::General::Path, &CSettingsMgr::General::ArrayPath, &CSettingsMgr::General::RulePath,
          &CSettingsMgr::General::DebugPath, &CSettingsMgr::General::PluginsPath, &CSettingsMgr::General::LibPath}) {
      // The loop goes through pointers to members, so a new folder setting needs an entry in the
      // list above. An empty folder counts as left out, which means that a folder cannot be
      // cleared this way.
      if ((settings.m_General.*folder).empty()) settings.m_General.*folder = before.*folder;
    }
  } else if (element->IsTag(u"NetWorkSetting")) {
    settings.NetworkFromXml(element.get());
  } else if (element->IsTag(u"CPortDefine")) {
    // The port table is not part of the settings document, so this branch returns before the
    // settings are sent to the sessions.
    data_.Ports().FromXml(element.get());
    return Result::kHandled;
  } else if (element->IsTag(u"CAccountManager")) {
    data_.Accounts().FromXml(element.get());
    // The switch belongs to the general settings although it arrives with the accounts. It changes
    // only if the attribute is present.
    if (element->FindAttribute(u"bAccountManager"))
      settings.m_General.bAccountManager = XmlGetUInt32(*element, u"bAccountManager");
  } else {
    return Result::kIgnored;
  }
  // Reached after a change of the general, network or account part; the sessions then get the
  // complete settings, not just the part that changed.
  replies.toSessions.push_back(SettingsUpdate());
  return Result::kHandled;
}

Result CSimHandlers::Service(uint32_t type, const FieldList& fields, const CPurViewManager& user, Replies& replies) {
  // One check covers the whole group of commands, including those that do nothing further below.
  if (!IsAdministrator(user)) return Denied(replies);
  CSettingsMgr::General& general = data_.Settings().m_General;
  switch (type) {
    case MSG_RESET_BOUND_IPS:
      data_.Store().ResetMachines();
      break;
    case MSG_EXPORT_SETTINGS:
      // The stand-in writes no files; it only remembers the folder.
      general.strExportLibPath = FromAnsi(Text("path", fields));
      break;
    case MSG_IMPORT_SETTINGS:
      general.strIxPortLibPath = FromAnsi(Text("path", fields));
      break;
    case MSG_STOP_SERVICE: {
      // The same command stops and resumes: 1 becomes 0, and any other value becomes 1. The
      // sessions are told, since the request itself does not say which state results.
      int32_t& stopped = data_.Settings().m_Network.bStopCap;
      stopped = stopped == 1 ? 0 : 1;
      replies.toSessions.push_back(SettingsUpdate());
      break;
    }
    case MSG_RESTORE_FACTORY_RULES:
      data_.Store().ResetAllRules();
      break;
    default:  // restarting the server computer: nothing to do here
      break;
  }
  return Result::kHandled;
}
