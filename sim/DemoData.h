// The data sets of the server stand-in: the demo data (named groups and machines with rules, libraries,
// accounts, port definitions, settings with drives), a generated set of many machines, and the built-in
// console users.
#pragma once

#include <cstdint>

class CSimData;
class CUserManager;

struct BuiltInUser {
  const char* name;
  const char* password;  // as typed in the login dialog
  int32_t id;
  int32_t group;  // -1: all groups
  int32_t readLog;
  int32_t setRule;
};

// admin has the empty password, which the server accepts only from its own machine (127.0.0.1).
inline constexpr BuiltInUser kBuiltInUsers[] = {
    {"admin", "", 0, -1, 1, 1},
    {"manager1", "group1pass", 1, 1, 1, 1},
    {"auditor", "auditpass", 2, -1, 1, 0},
};

void AddBuiltInUsers(CUserManager& users);
// Replaces the machines and groups; libraries, accounts, ports and settings are filled as well.
void FillDemoData(CSimData& data);
// machines machines spread over min(99, machines / 100 rounded up) groups, with the demo's libraries,
// accounts, ports, settings and global rule.
void FillGeneratedData(CSimData& data, int machines);
