// Decoded replies of any shape to the console's reply dispatcher, in any order: every model reader behind it
// (machine records, rules, group rules, libraries, settings, users, port definitions, accounts, allowed and
// idle addresses) and every list value ("onlist", "glist", the fields of reply 19) read them into a store and
// administration objects that start empty or hold what earlier replies left. The views are a fake that does what
// the machine tree does with a record (the store applies it) and nothing else.
#include <cstdint>
#include <string>

#include "common/AccountManager.h"
#include "common/MachineManager.h"
#include "common/PortDefine.h"
#include "common/SettingsMgr.h"
#include "common/UserManager.h"
#include "fuzz/FuzzMessages.h"
#include "link/ReplyDispatcher.h"
#include "link/ReplyLink.h"
#include "link/ReplyViews.h"
#include "link/RequestComposer.h"

namespace {

constexpr int kMaxReplies = 256;

class FuzzLink final : public IReplyLink {
 public:
  CRequestComposer& Composer() override { return composer; }
  void SendString(std::string packet) override { sent += packet.size(); }
  void SetState(uint32_t) override {}
  void ReportLinkStatus(int) override {}

  CRequestComposer composer;
  size_t sent = 0;
};

class FuzzViews final : public IReplyViews {
 public:
  explicit FuzzViews(CMachineManager& store) : m_store(store) {}
  CMachineManager* GetMachineManager() override { return &m_store; }
  void ClearViews() override {}
  void OnMachineRecord(const CMachineItem& record, uint32_t carried) override {
    m_store.ApplyMachineRecord(record, carried);
  }
  void InsertMachineItem(const CMachineItem&, int32_t) override {}
  void ExpandDefaultGroup() override {}
  void OnLoggedIn() override {}
  void OnGroupAdded(std::string_view, std::string_view) override {}
  void OnGroupDeleted(int32_t) override {}
  bool FindGroupItem(int32_t) override { return false; }
  void UpdateRootText() override {}
  void RefreshGroups() override {}
  void RefreshMachines() override {}
  void SetTimer(uint32_t, int) override {}
  void Invalidate() override {}
  void PostConnectCommand() override {}
  void ShowMessage(std::u16string_view) override {}

 private:
  CMachineManager& m_store;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CMachineManager store;
  CSettingsMgr settings;
  CUserManager users;
  CPortDefine ports;
  CAccountManager accounts;
  FuzzLink link;
  FuzzViews views(store);
  CReplyDispatcher dispatcher(link, views, AdminObjects{settings, users, ports, accounts});
  FuzzMessage message;
  for (int i = 0; i < kMaxReplies && NextFuzzMessage(data, size, message); ++i)
    dispatcher.Apply(message.type, message.fields);
  return 0;
}
