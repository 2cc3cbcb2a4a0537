// The reply dispatcher's surroundings in the tests: a fake of the windows' side, which records every call in a
// shared log, and the administration objects that the dispatcher fills.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/AccountManager.h"
#include "common/MachineManager.h"
#include "common/PortDefine.h"
#include "common/SettingsMgr.h"
#include "common/TextHelpers.h"
#include "common/UserManager.h"
#include "link/ReplyDispatcher.h"
#include "link/ReplyViews.h"

using Log = std::vector<std::string>;

// What the view got of one machine record.
struct SeenRecord {
  uint32_t ip = 0;
  std::string mac;
  std::string name;
  int32_t group = 0;
  int32_t online = 0;
  uint32_t carried = 0;
  int64_t switchMask = 0;  // of the record's own rule set
};

class FakeViews : public IReplyViews {
 public:
  FakeViews(CMachineManager* store, Log& log) : store(store), log(log) {}

  CMachineManager* GetMachineManager() override { return store; }
  void ClearViews() override { Note("ClearViews"); }
  void OnMachineRecord(const CMachineItem& record, uint32_t carried) override {
    std::string mac;
    MacToStdString(record.m_mac, mac);
    records.push_back({record.m_dwIp, mac, record.GetMachineName(), record.m_nGroup, record.m_nOnline, carried,
                       record.GetOwnRule().m_nSwitchMask});
    Note("OnMachineRecord");
    if (onMachineRecord) onMachineRecord(record, carried);
  }
  void InsertMachineItem(const CMachineItem& machine, int32_t group) override {
    inserted.push_back({machine.m_dwIp, group});
    Note("InsertMachineItem " + std::to_string(group));
  }
  void ExpandDefaultGroup() override { Note("ExpandDefaultGroup"); }
  void OnLoggedIn() override {
    Note("OnLoggedIn");
    if (onLoggedIn) onLoggedIn();
  }
  void OnGroupAdded(std::string_view name, std::string_view idText) override {
    groupItems.insert(std::stoi(std::string(idText)));
    Note("OnGroupAdded " + std::string(name) + " " + std::string(idText));
  }
  void OnGroupDeleted(int32_t group) override { Note("OnGroupDeleted " + std::to_string(group)); }
  bool FindGroupItem(int32_t group) override { return groupItems.count(group) != 0; }
  void UpdateRootText() override { Note("UpdateRootText"); }
  void RefreshGroups() override { Note("RefreshGroups"); }
  void RefreshMachines() override { Note("RefreshMachines"); }
  void SetTimer(uint32_t id, int milliseconds) override {
    Note("SetTimer " + std::to_string(id) + " " + std::to_string(milliseconds));
  }
  void Invalidate() override { Note("Invalidate"); }
  void PostConnectCommand() override { Note("PostConnectCommand"); }
  void ShowMessage(std::u16string_view text) override {
    messages.emplace_back(text);
    Note("ShowMessage");
  }

  CMachineManager* store;
  Log& log;
  std::vector<SeenRecord> records;
  std::vector<std::pair<uint32_t, int32_t>> inserted;
  std::set<int32_t> groupItems;
  std::vector<std::u16string> messages;
  std::function<void()> onLoggedIn;
  // A test that needs the records in the store takes them here, as the machine tree does.
  std::function<void(const CMachineItem& record, uint32_t carried)> onMachineRecord;

 private:
  void Note(std::string entry) { log.push_back(std::move(entry)); }
};

// The administration objects that a login fills, owned together.
struct AdminStore {
  AdminObjects Objects() { return {settings, users, ports, accounts}; }

  CSettingsMgr settings;
  CUserManager users;
  CPortDefine ports;
  CAccountManager accounts;
};
