// The request builders: one field list each, in the order and forms the server reads.
#include <bit>

#include "common/XMLparse/XmlElement.h"
#include "link/MessageTypes.h"
#include "link/RequestComposer.h"

namespace {

// The rule-set kind of the whole network; the edit marks of its rule set use target -1.
constexpr int32_t kWholeNetworkRule = 50;

// Gives the target under which a rule-set edit is marked. The packet still carries rid as passed;
// only the mark changes: rtype 50 with rid 0 yields -1, while another rtype with rid 7 yields 7.
int64_t RuleSetTarget(int32_t rtype, int32_t rid) { return rtype == kWholeNetworkRule ? -1 : rid; }

// Adding and removing a never-blocked address share this list, so the two requests differ in their
// type alone.
FieldList IpFields(uint32_t ip) {
  FieldList list;
  AddIpField("ip", ip, list);
  return list;
}

// Shared by ComposeDeleteGroup and ComposeDeleteGroupMachines, whose bodies are identical; the
// request type alone tells them apart.
FieldList GidFields(int32_t gid) {
  FieldList list;
  AddIntField("gid", gid, list);
  return list;
}

// Used for both adding and removing a word, so that a removal names the word in exactly the form
// in which it was added.
FieldList LibraryWordFields(int32_t libtype, std::string_view kvalue) {
  FieldList list;
  AddIntField("libtype", libtype, list);
  AddStringField("kvalue", kvalue, list);
  return list;
}

FieldList PathFields(std::u16string_view path) {
  FieldList list;
  AddWideField("path", path, list);
  return list;
}

}  // namespace

// Calls PackMessage directly because PackOrdinary would put 1 and a user id into the header words.
size_t CRequestComposer::ComposeLogin(const CXmlElement& rights, std::string_view versions, std::string& out) {
  FieldList list;
  AddXmlField(rights, list);
  AddStringField("versions", versions, list);
  // Header words stay 0 even once a session user id is known.
  return PackMessage(list, out, MSG_LOGIN);
}

// Base of the requests that have no fields: the type and the user id in the header say everything.
// The list and rule getters below all come through here.
size_t CRequestComposer::ComposeCommand(uint32_t type, uint32_t id, std::string& out) {
  return PackOrdinary(FieldList(), type, id, out);
}

// The session user id travels in the service word, where an ordinary request has 1, and the
// account words stay 0. Until SetSessionUserId has run, the id sent is 0. Two of these commands
// also change the console's data and are therefore marked as edits.
size_t CRequestComposer::ComposeSessionCommand(uint32_t type, std::string& out) {
  const size_t length = PackMessage(FieldList(), out, type, SessionUserId());
  // A packet that could not be built is not sent, so it must leave no mark behind.
  if (length == 0) return 0;
  if (type == MSG_STOP_SERVICE) m_edits.Mark(out, EditedPart::kSettings, 0);
  if (type == MSG_RESTORE_FACTORY_RULES) {
    // The console resets every rule of its copy at once; the libraries and the users stay.
    for (EditedPart part : {EditedPart::kSwitchMask, EditedPart::kBackupMask, EditedPart::kRuleList,
                            EditedPart::kContentFilters, EditedPart::kMachineSwitchMask, EditedPart::kMachineBackupMask,
                            EditedPart::kNeverBlocked, EditedPart::kIdleRanges}) {
      // The one packet is marked eight times, once for each part it resets, with the target that
      // stands for all groups and machines. A new kind of rule that this command resets has to
      // join the list above.
      m_edits.Mark(out, part, CLocalEdits::kEveryTarget);
    }
  }
  return length;
}

// The host name is wide text here but narrow in ComposeModifyMachine, so a caller cannot pass the
// same string to both.
size_t CRequestComposer::ComposeAddMachine(uint32_t id, uint32_t ip, std::u16string_view mac, std::u16string_view host,
                                           int32_t gid, std::string& out) {
  FieldList list;
  AddIpField("ip", ip, list);
  AddWideField("mac", mac, list);
  AddWideField("host", host, list);
  AddIntField("gid", gid, list);
  return PackOrdinary(list, MSG_ADD_MACHINE, id, out);
}

size_t CRequestComposer::ComposeModifyMachine(uint32_t id, int32_t rtype, uint32_t ip, uint32_t bip,
                                              std::u16string_view mac, std::string_view host, std::string_view uhost,
                                              std::string& out, uint32_t movedFrom) {
  FieldList list;
  AddIntField("rtype", rtype, list);
  AddIpField("ip", ip, list);
  AddIpField("bip", bip, list);
  AddWideField("mac", mac, list);
  AddStringField("host", host, list);
  AddStringField("uhost", uhost, list);
  const size_t length = PackOrdinary(list, MSG_MODIFY_MACHINE, id, out);
  // The mark is placed on the address the machine left, not on the new one in the ip field. With
  // movedFrom 0 the address did not change, and the request goes out unmarked.
  return movedFrom != 0 ? Marked(out, length, EditedPart::kMachineAddress, movedFrom) : length;
}

// The machine is named by address and MAC together, and no local edit is marked.
size_t CRequestComposer::ComposeDeleteMachine(uint32_t id, uint32_t ip, std::u16string_view mac, std::string& out) {
  FieldList list;
  AddIpField("ip", ip, list);
  AddWideField("mac", mac, list);
  return PackOrdinary(list, MSG_DELETE_MACHINE, id, out);
}

size_t CRequestComposer::ComposeGetMachineList(uint32_t id, std::string& out) {
  return ComposeCommand(MSG_GET_MACHINE_LIST, id, out);
}

size_t CRequestComposer::ComposeGetOnlineList(uint32_t id, std::string& out) {
  return ComposeCommand(MSG_GET_ONLINE_LIST, id, out);
}

size_t CRequestComposer::ComposeGetNoBlockIps(uint32_t id, std::string& out) {
  return ComposeCommand(MSG_GET_ALLOWED_IPS, id, out);
}

size_t CRequestComposer::ComposeAddNoBlockIp(uint32_t id, uint32_t ip, std::string& out) {
  // PackOrdinary runs as an argument, so out is already the finished packet when the body of
  // Marked reads it; passing out by reference beforehand copies nothing. Target 0 stands for the
  // one list of never-blocked addresses.
  return Marked(out, PackOrdinary(IpFields(ip), MSG_ADD_ALLOWED_IP, id, out), EditedPart::kNeverBlocked, 0);
}

// Carries the same part and target as the matching add: the mark covers the list as a whole, not
// the single address.
size_t CRequestComposer::ComposeRemoveNoBlockIp(uint32_t id, uint32_t ip, std::string& out) {
  return Marked(out, PackOrdinary(IpFields(ip), MSG_REMOVE_ALLOWED_IP, id, out), EditedPart::kNeverBlocked, 0);
}

size_t CRequestComposer::ComposeGetGroupList(uint32_t id, std::string& out) {
  return ComposeCommand(MSG_GET_GROUP_LIST, id, out);
}

size_t CRequestComposer::ComposeGetGlobalRule(uint32_t id, std::string& out) {
  return ComposeCommand(MSG_GET_GLOBAL_RULE, id, out);
}

size_t CRequestComposer::ComposeGetGroupRules(uint32_t id, std::string& out) {
  return ComposeCommand(MSG_GET_GROUP_RULES, id, out);
}

// Only the name goes out; the request proposes no group index.
size_t CRequestComposer::ComposeAddGroup(uint32_t id, std::u16string_view gname, std::string& out) {
  FieldList list;
  AddWideField("gname", gname, list);
  return PackOrdinary(list, MSG_ADD_GROUP, id, out);
}

size_t CRequestComposer::ComposeDeleteGroup(uint32_t id, int32_t gid, std::string& out) {
  return PackOrdinary(GidFields(gid), MSG_DELETE_GROUP, id, out);
}

size_t CRequestComposer::ComposeRenameGroup(uint32_t id, int32_t gid, std::u16string_view gname, std::string& out) {
  FieldList list;
  AddIntField("gid", gid, list);
  AddWideField("gname", gname, list);
  return PackOrdinary(list, MSG_RENAME_GROUP, id, out);
}

// Here ip is text and goes out unchanged, unlike the numeric addresses of the other machine
// requests. fgid and tgid have the same type, so swapping them at a call compiles without
// complaint.
size_t CRequestComposer::ComposeMoveMachine(uint32_t id, std::u16string_view ip, std::u16string_view mac, int32_t fgid,
                                            int32_t tgid, std::string& out) {
  FieldList list;
  AddWideField("ip", ip, list);
  AddWideField("mac", mac, list);
  AddIntField("fgid", fgid, list);
  AddIntField("tgid", tgid, list);
  return PackOrdinary(list, MSG_MOVE_MACHINE, id, out);
}

size_t CRequestComposer::ComposeDeleteGroupMachines(uint32_t id, int32_t gid, std::string& out) {
  return PackOrdinary(GidFields(gid), MSG_DELETE_GROUP_MACHINES, id, out);
}

size_t CRequestComposer::ComposeContentFilterRule(uint32_t id, int32_t gid, const CXmlElement& element,
                                                  std::string& out) {
  FieldList list;
  AddIntField("gid", gid, list);
  AddXmlField(element, list);
  // The group index is also the mark's target: an edit for group 3 leaves the marks of group 4's
  // filters alone.
  return Marked(out, PackOrdinary(list, MSG_SET_CONTENT_FILTER, id, out), EditedPart::kContentFilters, gid);
}

// Both ends go out as given, without a check of their order.
size_t CRequestComposer::ComposeAddIpRange(uint32_t id, uint32_t stip, uint32_t eip, int32_t gid, std::string& out) {
  FieldList list;
  AddIpField("stip", stip, list);
  AddIpField("eip", eip, list);
  AddIntField("gid", gid, list);
  return PackOrdinary(list, MSG_ADD_IP_RANGE, id, out);
}

size_t CRequestComposer::ComposeSimpleRule(uint32_t id, int32_t rtype, int32_t rid, int64_t rvalue, std::string& out) {
  // The dotted form shows the bytes of the id's little-endian value in order, as an address lies in memory.
  static_assert(std::endian::native == std::endian::little);
  FieldList list;
  AddIntField("rtype", rtype, list);
  AddIpField("rid", static_cast<uint32_t>(rid), list);
  AddInt64Field("rvalue", rvalue, list);
  return Marked(out, PackOrdinary(list, MSG_SET_SIMPLE_RULE, id, out), EditedPart::kSwitchMask,
                RuleSetTarget(rtype, rid));
}

// Unlike ComposeSimpleRule, rid goes out as a plain integer here. The two also mark different
// parts, so an edit of the rule list does not shield the switch mask of the same target.
size_t CRequestComposer::ComposeAdvancedRule(uint32_t id, int32_t rtype, int32_t rid, const CXmlElement& element,
                                             std::string& out) {
  FieldList list;
  AddIntField("rtype", rtype, list);
  AddIntField("rid", rid, list);
  AddXmlField(element, list);
  return Marked(out, PackOrdinary(list, MSG_ADVANCED_RULE, id, out), EditedPart::kRuleList, RuleSetTarget(rtype, rid));
}

size_t CRequestComposer::ComposeLibrariesLoaded(uint32_t id, std::string& out) {
  return ComposeCommand(MSG_LIBRARIES_LOADED, id, out);
}

size_t CRequestComposer::ComposeEventRegistration(uint32_t id, std::string& out) {
  return ComposeCommand(MSG_EVENT_REGISTER, id, out);
}

size_t CRequestComposer::ComposeGetLibrary(uint32_t id, int32_t libtype, std::string& out) {
  FieldList list;
  AddIntField("libtype", libtype, list);
  return PackOrdinary(list, MSG_GET_LIBRARY, id, out);
}

// The mark names the library by libtype and leaves out the word, so two edits of different words
// in one library share a part and target.
size_t CRequestComposer::ComposeAddLibraryWord(uint32_t id, int32_t libtype, std::string_view kvalue,
                                               std::string& out) {
  return Marked(out, PackOrdinary(LibraryWordFields(libtype, kvalue), MSG_ADD_LIBRARY_WORD, id, out),
                EditedPart::kLibrary, libtype);
}

size_t CRequestComposer::ComposeRemoveLibraryWord(uint32_t id, int32_t libtype, std::string_view kvalue,
                                                  std::string& out) {
  return Marked(out, PackOrdinary(LibraryWordFields(libtype, kvalue), MSG_REMOVE_LIBRARY_WORD, id, out),
                EditedPart::kLibrary, libtype);
}

// One request type serves several kinds of settings; the tag of the element decides which part of
// the console's copy is marked.
size_t CRequestComposer::ComposeSettingsXml(const CXmlElement& element, uint32_t id, std::string& out) {
  FieldList list;
  AddXmlField(element, list);
  // This is also the fallback: an element with any other tag is marked as settings. A new element
  // that belongs to another part needs its own branch below, or its edit is marked under the wrong
  // part.
  EditedPart part = EditedPart::kSettings;  // a section of the settings ("Gernel", "NetWorkSetting")
  if (element.IsTag(u"CUserManager")) {
    part = EditedPart::kUsers;
  } else if (element.IsTag(u"CPortDefine")) {
    part = EditedPart::kPorts;
  } else if (element.IsTag(u"CAccountManager")) {
    part = EditedPart::kAccounts;
  }
  return Marked(out, PackOrdinary(list, MSG_SET_SETTINGS, id, out), part, 0);
}

// Only the path text travels; no file is opened here.
size_t CRequestComposer::ComposeExportSettings(uint32_t id, std::u16string_view path, std::string& out) {
  return PackOrdinary(PathFields(path), MSG_EXPORT_SETTINGS, id, out);
}

size_t CRequestComposer::ComposeImportSettings(uint32_t id, std::u16string_view path, std::string& out) {
  return PackOrdinary(PathFields(path), MSG_IMPORT_SETTINGS, id, out);
}
