// Applies the command link's replies to the console's copy of the server's data: the policy store, the
// administration objects and the views, and sends the next request of the load chain. Runs on the UI thread
// under the reply queue, one reply at a time. A reply built before a local edit reached the server leaves what
// that edit set as it is (the composer's CLocalEdits); the next poll brings the server's values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "link/FieldList.h"
#include "link/LocalEdits.h"
#include "link/PacketHeader.h"

class CAccountManager;
class CMachineItem;
class CMachineManager;
class CPortDefine;
class CRequestComposer;
class CRule;
class CSettingsMgr;
class CUserManager;
class CXmlElement;
class IReplyLink;
class IReplyViews;
struct LinkReply;

// The main window's administration objects that replies fill.
struct AdminObjects {
  CSettingsMgr& settings;
  CUserManager& users;
  CPortDefine& ports;
  CAccountManager& accounts;
};

class CReplyDispatcher {
 public:
  // All three must outlive the dispatcher.
  CReplyDispatcher(IReplyLink& link, IReplyViews& views, const AdminObjects& admin);
  CReplyDispatcher(const CReplyDispatcher&) = delete;
  CReplyDispatcher& operator=(const CReplyDispatcher&) = delete;

  // Handles one reply by its type; a type without a handler is ignored. arrival is the reply's number
  // (CLocalEdits::Arrive); without one the reply counts as newer than every edit.
  void Apply(const PacketHeader& header, const FieldList& fields, uint64_t arrival = CLocalEdits::kAfterEveryEdit);
  void Apply(uint32_t type, const FieldList& fields, uint64_t arrival = CLocalEdits::kAfterEveryEdit);
  // A reply from the queue; the machine records it brings are taken, in place of reading its fields again.
  void Apply(LinkReply& reply);

  // For the link's thread: the records of a machine-list part, one for each "xml" field (null where the field
  // holds no machine record), read without touching the store; nothing for other replies.
  static std::vector<std::unique_ptr<CMachineItem>> ReadMachineList(uint32_t type, const FieldList& fields);

  // The library kind requested after kind libtype, 0 for the end of the chain (request 4368), -1 for a kind
  // that is not a library.
  static int32_t NextLibType(int32_t libtype);

 private:
  using Handler = void (CReplyDispatcher::*)(CMachineManager& store, const FieldList& fields);
  struct Row {
    uint32_t type;
    Handler handler;
  };
  static const Row kTable[];

  void OnLoginOk(CMachineManager& store, const FieldList& fields);
  void OnLoginRefused(CMachineManager& store, const FieldList& fields);
  void OnMachineInfo(CMachineManager& store, const FieldList& fields);
  void OnErrorTexts(CMachineManager& store, const FieldList& fields);
  void OnMachineListPart(CMachineManager& store, const FieldList& fields);
  void OnMachineListLast(CMachineManager& store, const FieldList& fields);
  void OnOnlineUpdate(CMachineManager& store, const FieldList& fields);
  void OnOnlineList(CMachineManager& store, const FieldList& fields);
  void OnAllowedIps(CMachineManager& store, const FieldList& fields);
  void OnIdleRanges(CMachineManager& store, const FieldList& fields);
  void OnGroupList(CMachineManager& store, const FieldList& fields);
  void OnGlobalRule(CMachineManager& store, const FieldList& fields);
  void OnGroupRule(CMachineManager& store, const FieldList& fields);
  void OnGroupRulesEnd(CMachineManager& store, const FieldList& fields);
  void OnGroupAdded(CMachineManager& store, const FieldList& fields);
  void OnGroupDeleted(CMachineManager& store, const FieldList& fields);
  void OnAdvancedRule(CMachineManager& store, const FieldList& fields);
  void OnLibrary(CMachineManager& store, const FieldList& fields);
  void OnLibraryFailed(CMachineManager& store, const FieldList& fields);
  void OnSettings(CMachineManager& store, const FieldList& fields);
  void OnSettingsUpdate(CMachineManager& store, const FieldList& fields);
  void OnUsers(CMachineManager& store, const FieldList& fields);
  void OnPortDefine(CMachineManager& store, const FieldList& fields);
  void OnAccounts(CMachineManager& store, const FieldList& fields);

  // Adds the machines of a machine-list reply.
  void LoadMachines(CMachineManager& store, const FieldList& fields);
  // The records of the "xml" fields, one for each (null where it holds no machine record).
  static std::vector<std::unique_ptr<CMachineItem>> ReadMachines(const FieldList& fields);
  // One online-list reply's records to the view.
  void PassOnlineRecords(CMachineManager& store, const FieldList& fields);
  // A machine record of an online list built before edits of the machine's own masks keeps the masks that the
  // console holds.
  void KeepEditedMasks(const CMachineManager& store, CMachineItem& record) const;
  // After the idle ranges and the last machines: group 0 opened, both polls started.
  void StartPolling();
  // Applies one "glist" line; false when it has too few parts.
  bool ApplyGroupLine(CMachineManager& store, const std::string& line);
  // For each "xml" field in order: parse and apply; on a parse failure box failBox (none for 0) and stop
  // (false).
  bool ForEachXml(const FieldList& fields, uint32_t failBox, const std::function<void(const CXmlElement&)>& use);

  // Whether the reply being applied was built before the last edit of part of target reached the server.
  bool Predates(EditedPart part, int64_t target) const;
  // CRule::FromXml, keeping the masks and lists that edits newer than the reply have set.
  void ReadRuleSet(CRule& rule, int64_t target, const CXmlElement& element);

  void Box(uint32_t id);
  void ShowServerTexts(const FieldList& fields);
  uint32_t UserId(const CMachineManager& store) const;
  // Composes with build (a request builder taking the packet last) and sends what it composed.
  void Send(const std::function<size_t(CRequestComposer&, std::string&)>& build);

  IReplyLink& m_link;
  IReplyViews& m_views;
  AdminObjects m_admin;
  uint64_t m_arrival = CLocalEdits::kAfterEveryEdit;  // of the reply being applied
  // The machine records that the reply being applied brings, or null.
  std::vector<std::unique_ptr<CMachineItem>>* m_readMachines = nullptr;
};
