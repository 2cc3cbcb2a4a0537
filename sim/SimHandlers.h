// The server's side of every request after the login: the replies of the load chain and of the polls, split
// into packets that a receiver accepts, and the console's edits, checked against the user's rights, applied to
// the data set and acknowledged the way the console expects.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "link/FieldList.h"
#include "sim/SplitPacker.h"

class CPurViewManager;
class CRequestComposer;
class CXmlElement;
class CSimData;

class CSimHandlers {
 public:
  enum class Result { kHandled, kRefused, kIgnored };
  struct Replies {
    std::vector<std::string> toSender;
    std::vector<std::string> toSessions;  // every logged-in command connection, the sender included
    // When set, a split reply's packets go here, each as soon as it is coded, rather than into toSender (which
    // hands over first what it holds already, so that the order stays).
    std::function<void(std::string&&)> sendNow;
  };

  CSimHandlers(CSimData& data, CRequestComposer& composer) : data_(data), composer_(composer) {}

  // Requests whose header carries the user id in the service word, and those that carry no user id.
  static bool IsSessionCommand(uint32_t type);
  static bool IsDirectPack(uint32_t type);

  Result Handle(uint32_t type, const FieldList& fields, const CPurViewManager& user, Replies& replies);

  // Reply 3 with the user's rights record (its digest left out), and reply 4 with the error texts.
  std::string LoginAccepted(const CPurViewManager& user);
  std::string LoginRefused();
  // Reply 5049 with the whole settings.
  std::string SettingsUpdate();

  std::string Pack(uint32_t type, const FieldList& fields);
  // A reply whose one field "xml" holds element; nothing when there is no element.
  void XmlReply(uint32_t type, std::unique_ptr<CXmlElement> element, std::vector<std::string>& out);

 private:
  // The load chain and the polls.
  void Settings(uint32_t type, std::vector<std::string>& out);
  void Users(const CPurViewManager& user, Replies& replies);
  void GroupRules(Replies& replies);
  Result Library(const FieldList& fields, Replies& replies);
  void OnlineList(Replies& replies);
  void GroupList(Replies& replies);

  // Machines and groups.
  Result AddMachine(const FieldList& fields, const CPurViewManager& user, Replies& replies);
  Result ModifyMachine(const FieldList& fields, const CPurViewManager& user, Replies& replies);
  Result DeleteMachine(const FieldList& fields, const CPurViewManager& user, Replies& replies);
  Result MoveMachine(const FieldList& fields, const CPurViewManager& user, Replies& replies);
  Result DeleteGroupMachines(const FieldList& fields, const CPurViewManager& user, Replies& replies);
  Result MoveIpRange(const FieldList& fields, const CPurViewManager& user, Replies& replies);
  Result AddGroup(const FieldList& fields, const CPurViewManager& user, Replies& replies);
  Result DeleteGroup(const FieldList& fields, const CPurViewManager& user, Replies& replies);
  Result RenameGroup(const FieldList& fields, const CPurViewManager& user, Replies& replies);

  // Rules, addresses and libraries.
  Result SimpleRule(const FieldList& fields, const CPurViewManager& user, Replies& replies);
  Result AdvancedRule(const FieldList& fields, const CPurViewManager& user, Replies& replies);
  Result ContentFilter(const FieldList& fields, const CPurViewManager& user, Replies& replies);
  // 262, 272 and 273: one field per machine.
  Result MachineRules(uint32_t type, const FieldList& fields, const CPurViewManager& user, Replies& replies);
  Result NeverBlocked(uint32_t type, const FieldList& fields, const CPurViewManager& user, Replies& replies);
  Result IdleRanges(const FieldList& fields, const CPurViewManager& user, Replies& replies);
  Result LibraryWord(uint32_t type, const FieldList& fields, const CPurViewManager& user, Replies& replies);

  // Administration.
  Result SaveSettings(const FieldList& fields, const CPurViewManager& user, Replies& replies);
  Result Service(uint32_t type, const FieldList& fields, const CPurViewManager& user, Replies& replies);

  // Where a split reply's packets go: replies.sendNow, or toSender.
  static CSplitPacker::Sink SplitSink(Replies& replies);
  // An error reply (20, 24) with one text, given in UTF-8.
  void Error(uint32_t type, std::string_view utf8, Replies& replies);
  Result Denied(Replies& replies);

  CSimData& data_;
  CRequestComposer& composer_;
};
