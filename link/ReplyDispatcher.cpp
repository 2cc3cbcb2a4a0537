/*
 * A reply's type picks a handler from a table; the handler parses the reply's fields and changes
 * the store, the administration objects or the views. After a login the handlers form a chain,
 * each step being requested by the one before it: settings, users, ports, accounts, global rule,
 * group rules, allowed addresses, idle ranges, machine list, word libraries. A handler that
 * returns before its Send therefore ends the load at that point. The arrival number of the reply
 * being applied is shared by the handlers, which compare it with local edits before they overwrite
 * anything an edit may have set.
 */
#include "link/ReplyDispatcher.h"

#include <memory>
#include <utility>
#include <vector>

#include "common/AccountManager.h"
#include "common/AnsiCodec.h"
#include "common/MachineManager.h"
#include "common/ModelText.h"
#include "common/PortDefine.h"
#include "common/SettingsMgr.h"
#include "common/TextHelpers.h"
#include "common/UserManager.h"
#include "common/XMLparse/XmlElement.h"
#include "link/MessageTypes.h"
#include "link/PollTimers.h"
#include "link/ReplyLink.h"
#include "link/ReplyQueue.h"
#include "link/ReplyViews.h"
#include "link/RequestComposer.h"
#include "link/ServerLink.h"
#include "res/StringTable.h"
#include "res/ids/LinkIds.h"

namespace {

// Status codes of the status line: the password checked, then the working state.
constexpr int kStatusPasswordChecked = 3;
constexpr int kStatusWorking = 4;
// A group line: index, used flag, switch mask, traffic, online time, clicks, and one part not read.
constexpr size_t kGroupLineParts = 7;
// Stands for the network-wide rule both as the index in a group line and as the target of an edit.
// It must be tested before NormalGroup, which would turn it into group 0.
constexpr int32_t kWholeNetwork = -1;
// Values of "rtype" in an advanced-rule reply: with 20 the field "rid" names the group, with 50
// "rid" is not used.
constexpr int32_t kAdvancedRuleOfGroup = 20;
constexpr int32_t kAdvancedRuleOfNetwork = 50;

bool KeyIs(const Field& field, std::string_view key) { return EqualsNoCase(field.key, key); }

std::unique_ptr<CXmlElement> Parse(const std::string& value) { return XmlParseBytes(value.data(), value.size()); }

// The result points into the list and is valid only as long as the list is. The first of several
// fields with the same key wins; null means there is none.
const std::string* FindFirstField(std::string_view key, const FieldList& fields) {
  for (const Field& field : fields) {
    if (KeyIs(field, key)) return &field.value;
  }
  return nullptr;
}

}  // namespace

// Searched from the top by Apply. Several types may share one handler, as the three error types
// do.
const CReplyDispatcher::Row CReplyDispatcher::kTable[] = {
    {MSG_LOGIN_OK, &CReplyDispatcher::OnLoginOk},
    {MSG_LOGIN_REFUSED, &CReplyDispatcher::OnLoginRefused},
    {MSG_MACHINE_INFO, &CReplyDispatcher::OnMachineInfo},
    {MSG_ERROR_20, &CReplyDispatcher::OnErrorTexts},
    {MSG_ERROR_24, &CReplyDispatcher::OnErrorTexts},
    {MSG_ERROR_50, &CReplyDispatcher::OnErrorTexts},
    {MSG_MACHINE_LIST_PART, &CReplyDispatcher::OnMachineListPart},
    {MSG_MACHINE_LIST_LAST, &CReplyDispatcher::OnMachineListLast},
    {MSG_ONLINE_UPDATE, &CReplyDispatcher::OnOnlineUpdate},
    {MSG_ONLINE_LIST, &CReplyDispatcher::OnOnlineList},
    {MSG_ALLOWED_IPS, &CReplyDispatcher::OnAllowedIps},
    {MSG_IDLE_RANGES, &CReplyDispatcher::OnIdleRanges},
    {MSG_GROUP_LIST, &CReplyDispatcher::OnGroupList},
    {MSG_GLOBAL_RULE, &CReplyDispatcher::OnGlobalRule},
    {MSG_GROUP_RULE, &CReplyDispatcher::OnGroupRule},
    {MSG_GROUP_RULES_END, &CReplyDispatcher::OnGroupRulesEnd},
    {MSG_GROUP_ADDED, &CReplyDispatcher::OnGroupAdded},
    {MSG_GROUP_DELETED, &CReplyDispatcher::OnGroupDeleted},
    {MSG_ADVANCED_RULE, &CReplyDispatcher::OnAdvancedRule},
    {MSG_LIBRARY, &CReplyDispatcher::OnLibrary},
    {MSG_LIBRARY_FAILED, &CReplyDispatcher::OnLibraryFailed},
    {MSG_SETTINGS, &CReplyDispatcher::OnSettings},
    {MSG_SETTINGS_UPDATE, &CReplyDispatcher::OnSettingsUpdate},
    {MSG_USERS, &CReplyDispatcher::OnUsers},
    {MSG_PORT_DEFINE, &CReplyDispatcher::OnPortDefine},
    {MSG_ACCOUNTS, &CReplyDispatcher::OnAccounts},
};

CReplyDispatcher::CReplyDispatcher(IReplyLink& link, IReplyViews& views, const AdminObjects& admin)
    : m_link(link), m_views(views), m_admin(admin) {}

void CReplyDispatcher::Apply(const PacketHeader& header, const FieldList& fields, uint64_t arrival) {
  Apply(header.m_dwType, fields, arrival);
}

void CReplyDispatcher::Apply(LinkReply& reply) {
  // LoadMachines moves the records out through this pointer. It is reset after the call, because
  // the reply belongs to the caller and may be gone by the next one.
  m_readMachines = &reply.machines;
  Apply(reply.header, reply.fields, reply.arrival);
  m_readMachines = nullptr;
}

std::vector<std::unique_ptr<CMachineItem>> CReplyDispatcher::ReadMachineList(uint32_t type, const FieldList& fields) {
  // Other replies carry "xml" fields too, which are not machines, so the type is tested before
  // anything is parsed.
  if (type != MSG_MACHINE_LIST_PART && type != MSG_MACHINE_LIST_LAST) return {};
  return ReadMachines(fields);
}

std::vector<std::unique_ptr<CMachineItem>> CReplyDispatcher::ReadMachines(const FieldList& fields) {
  std::vector<std::unique_ptr<CMachineItem>> machines;
  for (const Field& field : fields) {
    if (!KeyIs(field, "xml")) continue;
    const std::unique_ptr<CXmlElement> element = Parse(field.value);
    // An unreadable field still gets its null entry. Otherwise a packet with nothing but
    // unreadable records would give an empty list, which LoadMachines takes as not read yet,
    // parsing all the fields again.
    machines.push_back(element ? CMachineManager::ReadMachine(*element) : nullptr);
  }
  return machines;
}

void CReplyDispatcher::Apply(uint32_t type, const FieldList& fields, uint64_t arrival) {
  CMachineManager* store = m_views.GetMachineManager();
  // Without a store the reply is dropped whole: no handler runs and no next request goes out.
  if (!store) return;
  // Set before the handler runs, since Predates reads it.
  m_arrival = arrival;
  for (const Row& row : kTable) {
    if (row.type == type) {
      (this->*row.handler)(*store, fields);
      return;
    }
  }
}

// The kinds are asked for in the order 3, 2, 4, 5, 6, 7, 8, 9, 10, 1, and then 0 ends the chain.
// OnLibrary walks this order one reply at a time, starting from the 3 that OnMachineListLast
// requests.
int32_t CReplyDispatcher::NextLibType(int32_t libtype) {
  switch (libtype) {
    case 3:
      return 2;
    case 2:
      return 4;
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
      return libtype + 1;
    case 10:
      return 1;
    case 1:
      return 0;
    default:
      return -1;
  }
}

// Helpers

void CReplyDispatcher::Send(const std::function<size_t(CRequestComposer&, std::string&)>& build) {
  std::string packet;
  // A builder that has composed nothing returns 0, and then nothing is sent.
  if (build(m_link.Composer(), packet) > 0) m_link.SendString(std::move(packet));
}

// Fields are parsed and applied one by one, so those before a bad one stay applied: of three with
// a bad second, the first is used, the second shows the box and the third is never parsed. A reply
// without any "xml" field returns true. The element is freed after use returns, so use must not
// keep a pointer to it.
bool CReplyDispatcher::ForEachXml(const FieldList& fields, uint32_t failBox,
                                  const std::function<void(const CXmlElement&)>& use) {
  for (const Field& field : fields) {
    if (!KeyIs(field, "xml")) continue;
    const std::unique_ptr<CXmlElement> element = Parse(field.value);
    if (!element) {
      if (failBox != 0) Box(failBox);
      return false;
    }
    use(*element);
  }
  return true;
}

// What target means depends on part: a group number or kWholeNetwork for rules, the address for a
// machine, the library kind for a library, and 0 for data that exists once, such as the settings.
bool CReplyDispatcher::Predates(EditedPart part, int64_t target) const {
  return m_link.Composer().Edits().Predates(m_arrival, part, target);
}

// FromXml reads the whole rule at once, so what a newer edit has set is saved before it and put
// back after it. If the console holds switch mask 6 from such an edit and the reply says 2, the
// mask becomes 2 at FromXml and 6 again at the end. The masks are cheap and saved in any case; the
// lists are turned into XML only when they will be needed.
void CReplyDispatcher::ReadRuleSet(CRule& rule, int64_t target, const CXmlElement& element) {
  const int64_t switchMask = rule.m_nSwitchMask;
  const int64_t backupMask = rule.m_nBackupMask;
  // Both pointers are used again after FromXml, so it must leave these two objects in place.
  CAdvRuleManager* rules = rule.GetAdvRules();
  CContentFilterManager* filters = rule.GetContentFilters();
  const std::unique_ptr<CXmlElement> keptRules =
      rules && Predates(EditedPart::kRuleList, target) ? rules->ToXml() : nullptr;
  std::vector<std::unique_ptr<CXmlElement>> keptFilters;
  if (filters && Predates(EditedPart::kContentFilters, target)) {
    for (int category = 0; category < CContentFilterManager::kCategoryCount; ++category) {
      keptFilters.push_back(filters->ItemToXml(category));
    }
  }
  rule.FromXml(&element);
  if (Predates(EditedPart::kSwitchMask, target)) rule.m_nSwitchMask = switchMask;
  if (Predates(EditedPart::kBackupMask, target)) rule.m_nBackupMask = backupMask;
  // keptRules is set only where rules is not null, and keptFilters is filled only where filters is
  // not null, so neither pointer needs another test here.
  if (keptRules) rules->FromXml(keptRules.get());
  for (const std::unique_ptr<CXmlElement>& item : keptFilters) filters->ItemFromXml(item.get());
}

void CReplyDispatcher::Box(uint32_t id) { m_views.ShowMessage(LoadStr(id)); }

void CReplyDispatcher::ShowServerTexts(const FieldList& fields) {
  // Collected first: the fields stay ours while each box runs its own event loop.
  std::vector<std::u16string> texts;
  for (const Field& field : fields) {
    if (KeyIs(field, "errstr")) texts.push_back(FromAnsi(field.value));
  }
  for (const std::u16string& text : texts) m_views.ShowMessage(text);
}

// Without a rights object the id is 0xFFFFFFFF, the same bits as -1.
uint32_t CReplyDispatcher::UserId(const CMachineManager& store) const {
  const CPurViewManager* rights = store.GetPurView();
  return rights ? static_cast<uint32_t>(rights->m_nUserId) : 0xFFFFFFFFu;
}

// Login

void CReplyDispatcher::OnLoginOk(CMachineManager& store, const FieldList& fields) {
  // The views let go of the old machines before the store drops them.
  m_views.ClearViews();
  store.RemoveAllMachines();
  store.CreateDefaultGroups();
  const bool read = ForEachXml(fields, ids::IDS_RIGHTS_FAILED,
                               [&](const CXmlElement& element) { store.GetPurView()->FromXml(&element); });
  // Without readable rights the load ends here: the state stays as it was and no settings are
  // requested.
  if (!read) return;
  // Taken from the rights just read, and before the first ComposeSessionCommand, which is not
  // passed an id.
  m_link.Composer().SetSessionUserId(UserId(store));
  m_link.ReportLinkStatus(kStatusPasswordChecked);
  m_link.SetState(CServerLink::kLoggedIn);
  m_link.ReportLinkStatus(kStatusWorking);
  Send([](CRequestComposer& c, std::string& out) { return c.ComposeSessionCommand(MSG_GET_SETTINGS, out); });
}

// The server's reasons are shown before the connect command is posted, so the user has read them
// by then.
void CReplyDispatcher::OnLoginRefused(CMachineManager&, const FieldList& fields) {
  ShowServerTexts(fields);
  m_views.PostConnectCommand();
}

void CReplyDispatcher::OnErrorTexts(CMachineManager&, const FieldList& fields) { ShowServerTexts(fields); }

// Machines

void CReplyDispatcher::OnMachineInfo(CMachineManager& store, const FieldList& fields) {
  std::string ip, mac, host, gid;
  GetIpMacGidHost(ip, mac, host, gid, fields);
  // A record without a readable address would become a machine at 255.255.255.255.
  const std::optional<uint32_t> address = ParseIp(ip);
  if (!address) return;
  // The machine has moved away since: the old address's record stays retired.
  if (Predates(EditedPart::kMachineAddress, *address)) return;

  // A temporary record holding what this reply tells. The bits in carried name the parts that are
  // really filled, so that the view can tell them from the defaults of a fresh record.
  CMachineItem record(&store);
  uint32_t carried = kRecordAddress | kRecordPresence;
  record.m_dwIp = *address;
  if (!host.empty()) {
    // Keeps the part before the first dot: "pc7.office.lan" becomes "pc7". Without a dot, find
    // gives npos and substr keeps the whole name.
    record.SetMachineName(std::string_view(host).substr(0, host.find('.')));
    carried |= kRecordMachineName;
  }
  if (!gid.empty()) {
    record.m_nGroup = CPolicyStore::NormalGroup(FieldInt32(gid));
    carried |= kRecordGroup;
  }
  uint8_t parsed[6] = {};
  if (ParseMacSep(parsed, mac, ':')) {
    record.SetMac(parsed);
    carried |= kRecordMac;
  }
  record.m_pGlobalRule = store.GetGlobalRule();
  // Must follow the reading of the group, which picks the rule. Without a "gid" this is the group
  // that a fresh record starts with.
  record.m_pGroupRule = store.GetGroupRule(record.m_nGroup);
  record.m_nOnline = 0;
  m_views.OnMachineRecord(record, carried);
}

void CReplyDispatcher::LoadMachines(CMachineManager& store, const FieldList& fields) {
  // The records the link's thread has read, one for each "xml" field; without them, they are read here.
  std::vector<std::unique_ptr<CMachineItem>> records =
      m_readMachines && !m_readMachines->empty() ? std::move(*m_readMachines) : ReadMachines(fields);
  // The store takes ownership of a record it accepts, and the view is given the store's object,
  // not the moved-from pointer.
  for (std::unique_ptr<CMachineItem>& record : records) {
    // Elements that are not machine records are skipped like those that do not parse.
    if (const CMachineItem* machine = store.AdoptMachine(std::move(record)))
      m_views.InsertMachineItem(*machine, machine->m_nGroup);
  }
  // Once for the whole packet: a large site's list brings a hundred thousand machines.
  m_views.UpdateRootText();
  m_link.SetState(CServerLink::kLoggedIn);
  m_link.ReportLinkStatus(kStatusWorking);
  m_views.Invalidate();
}

// Sends no request, as further parts follow without being asked for; the last part goes on with
// the chain.
void CReplyDispatcher::OnMachineListPart(CMachineManager& store, const FieldList& fields) {
  LoadMachines(store, fields);
}

void CReplyDispatcher::OnMachineListLast(CMachineManager& store, const FieldList& fields) {
  LoadMachines(store, fields);
  Send([id = UserId(store)](CRequestComposer& c, std::string& out) { return c.ComposeGetLibrary(id, 3, out); });
  StartPolling();
}

// Runs twice in a full load: in OnIdleRanges, before the machine list is even requested, and again
// after the list's last part. Both calls pass the first periods.
void CReplyDispatcher::StartPolling() {
  m_views.ExpandDefaultGroup();
  m_views.SetTimer(CPollTimers::kOnlineTimer, CPollTimers::kFirstOnlinePeriod);
  m_views.SetTimer(CPollTimers::kGroupTimer, CPollTimers::kFirstGroupPeriod);
}

void CReplyDispatcher::PassOnlineRecords(CMachineManager& store, const FieldList& fields) {
  // One record is refilled for each field. Its group can differ from line to line, so both rule
  // pointers are set again each time.
  CMachineItem record(&store);
  for (const Field& field : fields) {
    if (!KeyIs(field, "onlist") || !record.ParseFromString(field.value)) continue;
    // The machine has moved away since: the old address's record stays retired.
    if (Predates(EditedPart::kMachineAddress, record.m_dwIp)) continue;
    // Has to come before the view gets the record, because kRecordWhole marks all of it as filled,
    // the masks included.
    KeepEditedMasks(store, record);
    record.m_pGlobalRule = store.GetGlobalRule();
    record.m_pGroupRule = store.GetGroupRule(record.m_nGroup);
    m_views.OnMachineRecord(record, kRecordWhole);
  }
  m_views.Invalidate();
}

void CReplyDispatcher::KeepEditedMasks(const CMachineManager& store, CMachineItem& record) const {
  // A machine that the store does not hold has no masks to keep, so the reply's values stand. The
  // two masks are checked separately, since one may have been edited without the other.
  const CMachineItem* held = store.FindMachineByIp(record.m_dwIp);
  if (!held) return;
  if (Predates(EditedPart::kMachineSwitchMask, record.m_dwIp)) {
    record.GetOwnRule().m_nSwitchMask = held->GetOwnRule().m_nSwitchMask;
  }
  if (Predates(EditedPart::kMachineBackupMask, record.m_dwIp)) {
    record.GetOwnRule().m_nBackupMask = held->GetOwnRule().m_nBackupMask;
  }
}

void CReplyDispatcher::OnOnlineUpdate(CMachineManager& store, const FieldList& fields) {
  PassOnlineRecords(store, fields);
}

void CReplyDispatcher::OnOnlineList(CMachineManager& store, const FieldList& fields) {
  PassOnlineRecords(store, fields);
  // Only the full list refreshes the machines; an update ends with the repaint that
  // PassOnlineRecords asks for.
  m_views.RefreshMachines();
}

// Addresses

void CReplyDispatcher::OnAllowedIps(CMachineManager& store, const FieldList& fields) {
  // Only the first field is looked at. A reply without XML there leaves the list as it is.
  if (!fields.empty() && KeyIs(fields.front(), "xml")) {
    const std::unique_ptr<CXmlElement> element = Parse(fields.front().value);
    if (!element) {
      Box(ids::IDS_ALLOWED_IPS_FAILED);
    } else if (!Predates(EditedPart::kNeverBlocked, 0)) {
      store.GetNeverBlocked().FromXml(element.get());
    }
  }
  // Sent even after a parse failure, so an unreadable address list does not end the load.
  Send([id = UserId(store)](CRequestComposer& c, std::string& out) {
    return c.ComposeCommand(MSG_GET_IDLE_RANGES, id, out);
  });
}

void CReplyDispatcher::OnIdleRanges(CMachineManager& store, const FieldList& fields) {
  if (!fields.empty() && KeyIs(fields.front(), "xml")) {
    const std::unique_ptr<CXmlElement> element = Parse(fields.front().value);
    // Unlike the allowed addresses, unreadable ranges are passed over without a box, and the load
    // goes on.
    if (element && !Predates(EditedPart::kIdleRanges, 0)) store.GetIdleRanges().FromXml(element.get());
  }
  StartPolling();
  Send([id = UserId(store)](CRequestComposer& c, std::string& out) { return c.ComposeGetMachineList(id, out); });
}

// Groups and rules

bool CReplyDispatcher::ApplyGroupLine(CMachineManager& store, const std::string& line) {
  std::vector<std::string> parts;
  SplitFields(line, parts);
  // False makes OnGroupList stop; a line that is merely not applicable returns true, so that the
  // next one is read.
  if (parts.size() < kGroupLineParts) return false;
  const int32_t index = FieldInt32(parts[0]);
  // Shared by the network's line and the groups' lines. Only the switch mask can be edited here
  // and is checked; the figures after it are taken from the server as they come.
  auto takeFigures = [&](CRule& rule, int64_t target) {
    if (!Predates(EditedPart::kSwitchMask, target)) rule.m_nSwitchMask = FieldInt64(parts[2]);
    rule.m_stats.m_nTraffic = FieldInt64(parts[3]);
    rule.m_stats.m_nOnlineTime = FieldInt64(parts[4]);
    rule.m_stats.m_nClickCount = FieldInt32(parts[5]);
  };
  if (index == kWholeNetwork) {
    if (CRule* global = store.GetGlobalRule()) takeFigures(*global, kWholeNetwork);
    m_views.UpdateRootText();
    return true;
  }
  // Every index outside the groups, negative ones too, is group 0's.
  const int32_t group = CPolicyStore::NormalGroup(index);
  CMachineGroup* rule = store.GetGroupRule(group);
  // A group that is not in use on this side takes nothing from the line.
  if (!rule || rule->m_nUsed != 1) return true;
  rule->m_nUsed = FieldInt32(parts[1]);
  takeFigures(*rule, group);
  if (!m_views.FindGroupItem(group)) m_views.OnGroupAdded(rule->GetName(), std::to_string(group));
  return true;
}

void CReplyDispatcher::OnGroupList(CMachineManager& store, const FieldList& fields) {
  for (const Field& field : fields) {
    // A line with too few parts ends the whole reply: lines before it stay applied, but neither
    // the views nor the settings' group list are brought up to date.
    if (KeyIs(field, "glist") && !ApplyGroupLine(store, field.value)) return;
  }
  m_views.RefreshGroups();
  std::vector<std::string> lines;
  store.ListGroups(lines);
  m_admin.settings.SetGroupList(lines);
}

void CReplyDispatcher::OnGlobalRule(CMachineManager& store, const FieldList& fields) {
  // The next request does not depend on the result: after a failure box the group rules are still
  // asked for.
  ForEachXml(fields, ids::IDS_RULE_FAILED, [&](const CXmlElement& element) {
    if (CRule* global = store.GetGlobalRule()) ReadRuleSet(*global, kWholeNetwork, element);
  });
  Send([id = UserId(store)](CRequestComposer& c, std::string& out) { return c.ComposeGetGroupRules(id, out); });
}

void CReplyDispatcher::OnGroupRule(CMachineManager& store, const FieldList& fields) {
  // Without a "gid" the rule goes to group 0. The loop ends at the first "xml" field, so a "gid"
  // counts only if it comes before that.
  int32_t index = 0;
  std::unique_ptr<CXmlElement> element;
  for (const Field& field : fields) {
    if (KeyIs(field, "gid")) {
      index = FieldInt32(field.value);
    } else if (KeyIs(field, "xml")) {
      element = Parse(field.value);
      if (!element) Box(ids::IDS_RULE_FAILED);
      break;
    }
  }
  if (!element) return;
  const int32_t group = CPolicyStore::NormalGroup(index);
  if (CRule* rule = store.GetGroupRule(group)) ReadRuleSet(*rule, group, *element);
}

void CReplyDispatcher::OnGroupRulesEnd(CMachineManager& store, const FieldList&) {
  Send([id = UserId(store)](CRequestComposer& c, std::string& out) { return c.ComposeGetNoBlockIps(id, out); });
  // By now the rules have been received, while the machines have not yet been requested.
  m_views.OnLoggedIn();
}

// Neither this handler nor OnGroupDeleted touches the store; the change is passed to the views,
// here with the group number as text.
void CReplyDispatcher::OnGroupAdded(CMachineManager&, const FieldList& fields) {
  std::string gname, gid;
  if (GetGnameGid(gname, gid, fields)) m_views.OnGroupAdded(gname, gid);
}

void CReplyDispatcher::OnGroupDeleted(CMachineManager&, const FieldList& fields) {
  std::string gid;
  if (GetGid(gid, fields)) m_views.OnGroupDeleted(FieldInt32(gid));
}

void CReplyDispatcher::OnAdvancedRule(CMachineManager& store, const FieldList& fields) {
  const std::string* rtype = FindField("rtype", fields);
  const std::string* rid = FindField("rid", fields);
  const std::string* xml = FindField("xml", fields);
  if (!xml) {
    Box(ids::IDS_ADVANCED_RULE_FAILED);
    return;
  }
  // With "rtype" 20 and "rid" 3 the list goes to group 3; with 50 it goes to the global rule. With
  // another value, or none, rule stays null and the reply is ignored without a box.
  const int32_t kind = rtype ? FieldInt32(*rtype) : 0;
  CRule* rule = nullptr;
  int64_t target = kWholeNetwork;
  if (kind == kAdvancedRuleOfGroup) {
    target = CPolicyStore::NormalGroup(rid ? FieldInt32(*rid) : 0);
    rule = store.GetGroupRule(static_cast<int32_t>(target));
  } else if (kind == kAdvancedRuleOfNetwork) {
    rule = store.GetGlobalRule();
  }
  // Checked before parsing, so a list that an edit has overtaken costs no parse and shows no box.
  if (!rule || !rule->GetAdvRules() || Predates(EditedPart::kRuleList, target)) return;
  const std::unique_ptr<CXmlElement> element = Parse(*xml);
  if (!element) {
    Box(ids::IDS_ADVANCED_RULE_FAILED);
    return;
  }
  rule->GetAdvRules()->FromXml(element.get());
}

// Word libraries

void CReplyDispatcher::OnLibrary(CMachineManager& store, const FieldList& fields) {
  int32_t libtype = -1;
  std::unique_ptr<CXmlElement> element;
  // Runs through all fields, so "libtype" may stand before or after "libxml"; of repeated fields
  // the last wins.
  for (const Field& field : fields) {
    if (KeyIs(field, "libtype")) {
      libtype = FieldInt32(field.value);
    } else if (KeyIs(field, "libxml")) {
      element = Parse(field.value);
    }
  }
  if (!element) {
    Box(ids::IDS_LIBRARY_FAILED);
    return;
  }
  CStringLib* library = store.GetWordLibraries().ForLibType(libtype);
  // A kind without a library ends the chain: nothing more is requested.
  if (!library) return;
  // An edited library keeps its content, but the chain goes on to the next kind all the same.
  if (!Predates(EditedPart::kLibrary, libtype)) library->FromXml(element.get());
  const int32_t next = NextLibType(libtype);
  const uint32_t id = UserId(store);
  // After kind 10 comes 1, requested like the others; after 1 comes 0, and the server is told that
  // the libraries are loaded.
  if (next > 0) {
    Send([&](CRequestComposer& c, std::string& out) { return c.ComposeGetLibrary(id, next, out); });
  } else {
    Send([&](CRequestComposer& c, std::string& out) { return c.ComposeLibrariesLoaded(id, out); });
  }
}

void CReplyDispatcher::OnLibraryFailed(CMachineManager&, const FieldList&) { Box(ids::IDS_LIBRARY_FAILED); }

// Administration objects

void CReplyDispatcher::OnSettings(CMachineManager&, const FieldList& fields) {
  const std::string* xml = FindFirstField("xml", fields);
  const std::unique_ptr<CXmlElement> element = xml ? Parse(*xml) : nullptr;
  if (!element) {
    Box(ids::IDS_SETTINGS_FAILED);
    return;
  }
  if (!Predates(EditedPart::kSettings, 0)) {
    // Cleared first so that no entry of the old lists stays beside the new ones.
    m_admin.settings.ClearLists();
    m_admin.settings.FromXml(element.get());
  }
  Send([](CRequestComposer& c, std::string& out) { return c.ComposeSessionCommand(MSG_GET_USERS, out); });
}

void CReplyDispatcher::OnSettingsUpdate(CMachineManager&, const FieldList& fields) {
  // One check covers the whole reply. Unreadable XML is ignored silently, and no request follows,
  // as this reply is not a step of the load chain.
  if (Predates(EditedPart::kSettings, 0)) return;
  ForEachXml(fields, 0, [&](const CXmlElement& element) {
    m_admin.settings.ClearLists();
    m_admin.settings.FromXml(&element);
  });
}

void CReplyDispatcher::OnUsers(CMachineManager&, const FieldList& fields) {
  ForEachXml(fields, ids::IDS_SETTINGS_FAILED, [&](const CXmlElement& element) {
    if (!Predates(EditedPart::kUsers, 0)) {
      m_admin.users.RemoveAll();
      m_admin.users.FromXml(&element);
    }
    // Sent from inside the callback, so the load goes on only when an element has parsed. A newer
    // local edit keeps the users as they are but does not hold back this request. OnPortDefine and
    // OnAccounts work the same way.
    Send([](CRequestComposer& c, std::string& out) { return c.ComposeSessionCommand(MSG_GET_PORT_DEFINE, out); });
  });
}

void CReplyDispatcher::OnPortDefine(CMachineManager&, const FieldList& fields) {
  ForEachXml(fields, ids::IDS_SETTINGS_FAILED, [&](const CXmlElement& element) {
    if (!Predates(EditedPart::kPorts, 0)) m_admin.ports.FromXml(&element);
    Send([](CRequestComposer& c, std::string& out) { return c.ComposeSessionCommand(MSG_GET_ACCOUNTS, out); });
  });
}

void CReplyDispatcher::OnAccounts(CMachineManager& store, const FieldList& fields) {
  ForEachXml(fields, ids::IDS_SETTINGS_FAILED, [&](const CXmlElement& element) {
    if (!Predates(EditedPart::kAccounts, 0)) {
      m_admin.accounts.Clear();
      m_admin.accounts.FromXml(&element);
    }
    // Leads from the administration objects to the rules; from here on the requests carry the user
    // id explicitly.
    Send([id = UserId(store)](CRequestComposer& c, std::string& out) { return c.ComposeGetGlobalRule(id, out); });
  });
}
