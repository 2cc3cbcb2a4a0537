// The conditions of one log query, as the query dialogs gather them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

struct LogCondition {
  // How the machines were chosen.
  static constexpr int32_t kByAddress = 0;  // also by machine name and by mark name
  static constexpr int32_t kByMac = 1;
  static constexpr int32_t kByAccount = 2;
  static constexpr int32_t kByKeyword = 5;

  int32_t kind = kByAddress;
  std::unordered_set<uint32_t> ips;       // IPv4, network byte order
  std::unordered_set<uint64_t> macs;      // MacToKey
  std::unordered_set<uint64_t> accounts;  // AccountNameToKey
  std::vector<std::string> keywords;      // ANSI code page
  // One bit per service group, bits 12 to 15 the protocols, bit 62 only blocked, bit 63 all machines.
  uint64_t serviceMask = 0;
  std::filesystem::path folder;  // the query folder that holds the day folders
  uint64_t start = 0;            // local FILETIMEs, both included
  uint64_t end = 0;
};
