// Everything the monitoring server stand-in stores: the policy store (machines, groups, the global rule set,
// never-blocked and idle addresses, word libraries), the console users, the internet accounts, the port
// definitions and the server settings. Used on the server's thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/AccountManager.h"
#include "common/MachineManager.h"
#include "common/PortDefine.h"
#include "common/SettingsMgr.h"
#include "common/UserManager.h"
#include "sim/PasswordDigest.h"

class CSimData {
 public:
  // Group indexes the console lists and the server hands out: 0 to 98.
  static constexpr int32_t kListedGroups = 99;

  CSimData();
  CSimData(const CSimData&) = delete;
  CSimData& operator=(const CSimData&) = delete;

  CMachineManager& Store() { return store_; }
  const CMachineManager& Store() const { return store_; }
  CUserManager& Users() { return *users_; }
  const CUserManager& Users() const { return *users_; }
  // Takes the place of the user list, keeping the users file name.
  void ReplaceUsers(std::unique_ptr<CUserManager> users);
  CAccountManager& Accounts() { return accounts_; }
  CPortDefine& Ports() { return ports_; }
  CSettingsMgr& Settings() { return settings_; }
  const CSettingsMgr& Settings() const { return settings_; }

  // Machines that are neither deleted nor retired, in ascending address order.
  std::vector<CMachineItem*> ActiveMachines() const;
  CMachineItem* FindActiveByIp(uint32_t address) const;
  CMachineItem* FindActiveByMac(const uint8_t mac[6]) const;
  // A used group of 0..98, or null.
  CMachineGroup* UsedGroup(int32_t index) const;
  // The lowest unused group index of 1..98, or -1 when every one is in use.
  int32_t FreeGroupIndex() const;
  // A new machine in a used group (group 0 otherwise), pointed at the store's rule sets.
  CMachineItem* AddMachine(uint32_t ip, const uint8_t mac[6], std::string_view name, std::string_view mark,
                           int32_t group);
  void MoveMachine(CMachineItem& machine, int32_t group);

  // Online time and traffic of the online machines grow with the time since the last call.
  void AdvanceStatistics(int64_t nowMs);

 private:
  CMachineManager store_;
  std::unique_ptr<CUserManager> users_;
  CAccountManager accounts_;
  CPortDefine ports_;
  CSettingsMgr settings_;
  int64_t lastStatisticsMs_ = -1;
};
