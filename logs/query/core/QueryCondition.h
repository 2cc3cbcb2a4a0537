// The condition builder of the query dialogs: what the user typed and checked, made into the kind and the sets
// of a log condition, limited by the logged-in console user's log-reading right. Each start builds from empty
// sets; accounts picked with the account picker are kept apart by the dialog and join at each start.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "logs/records/LogCondition.h"

class CPolicyStore;

struct QueryInput {
  // The choose-by buttons 1390 to 1395.
  enum By : uint8_t { kByIp, kByMac, kByName, kByMark, kByAccount, kByKeyword };

  By by = kByIp;
  std::u16string text;  // edit 1464
  // The machine tree's checked machines, and whether its root is fully checked.
  std::unordered_set<uint32_t> checkedIps;
  std::unordered_set<uint64_t> checkedMacs;
  bool rootChecked = false;
  // The dialog was opened with a preset group or address.
  bool preset = false;
  std::unordered_set<uint64_t> pickedAccounts;
};

// Fills condition's kind and four sets (emptied first) and bit 63 of its service mask. The boxes to show, in
// order, go to boxes: 138 for a malformed MAC (the build goes on), 164 or 416 when it fails. True when the
// conditions are complete.
bool BuildCondition(const QueryInput& input, const CPolicyStore& store, LogCondition& condition,
                    std::vector<uint32_t>& boxes);

// The keywords of a text: lower-cased, in the ANSI code page, the pieces between ':' that are not empty.
std::vector<std::string> KeywordsOf(std::u16string_view text);
