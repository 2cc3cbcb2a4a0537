// Many machines for tests and benchmarks of large sites: machine i (from 0, up to a few million) has an address and
// a MAC of its own and lies in group i % groups, every one of those groups in use.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "common/MachineManager.h"

// 10.x.y.z in network order, no host part 0.
inline uint32_t NumberedMachineIp(int i) {
  const auto n = static_cast<uint32_t>(i);
  return 10u | ((n / 62500u) << 8) | ((n / 250u % 250u) << 16) | ((n % 250u + 1) << 24);
}

// A locally administered MAC.
inline void NumberedMachineMac(int i, uint8_t mac[6]) {
  const auto n = static_cast<uint32_t>(i);
  const uint8_t bytes[6] = {
      0x02, 0x00, 0x00, static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
  std::memcpy(mac, bytes, 6);
}

// Machines 0 to machines - 1, named "pc<i>", into a store whose default groups are made here.
inline void AddNumberedMachines(CMachineManager& store, int machines, int groups) {
  store.CreateDefaultGroups();
  for (int g = 0; g < groups; ++g) store.GetGroupRule(g)->m_nUsed = 1;
  for (int i = 0; i < machines; ++i) {
    auto record = std::make_unique<CMachineItem>(&store);
    record->m_dwIp = NumberedMachineIp(i);
    uint8_t mac[6];
    NumberedMachineMac(i, mac);
    record->SetMac(mac);
    record->SetMachineName("pc" + std::to_string(i));
    record->m_nGroup = i % groups;
    record->m_pGroupRule = store.GetGroupRule(i % groups);
    store.AddMachine(std::move(record));
  }
}
