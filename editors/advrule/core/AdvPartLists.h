// What the part editors do to an advanced rule, without any window: the mode and the two sets of each box
// of an editor, the entries its lists show, adding a value from a value dialog, removing an entry, and the
// questions of OK. Every change goes into the rule at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "editors/advrule/core/AdvPartForms.h"

class CAdvRule;
class CIPMangager;
class CIPSectManager;
class CIntManager;
class CIntSectManager;
class CStringLib;

// One set of a rule part; monostate for a list the editor does not have.
using PartSet =
    std::variant<std::monostate, CIPMangager*, CIPSectManager*, CIntManager*, CIntSectManager*, CStringLib*>;

struct PartBoxRef {
  int32_t* mode;
  PartSet allowed;
  PartSet blocked;
};

// The boxes of an editor in the rule, in the order of the editor's form.
std::vector<PartBoxRef> BindPart(AdvPart part, CAdvRule& rule);

// A list entry: its text, and the narrow text it is removed by (for words the bytes the set holds, so an entry
// is removed by exactly what was listed, whatever its wide form turns back into).
struct PartEntry {
  std::u16string text;
  std::string key;
};

std::vector<PartEntry> PartEntries(const PartSet& set);
bool IsPartSetEmpty(const PartSet& set);

// A value from a value dialog: an address or port (first), a range (first to second), or a word (text).
struct PartValue {
  int64_t first = 0;
  int64_t second = 0;
  std::u16string text;
};

struct PartAdd {
  uint32_t box = 0;                // a refusal: 152 or 155 for a range whose start is taken
  std::optional<PartEntry> entry;  // the entry to list; none when the value was there already
};

inline constexpr size_t kMaxPartRanges = 20;

// Box 151 when a range set holds 20 ranges already (asked before the range dialog opens), else 0.
uint32_t CheckRangeRoom(const PartSet& set);
PartAdd AddPartValue(const PartSet& set, const PartValue& value);
// Removes what an entry stands for; false, with nothing changed, for a range entry without two fields, which
// stays listed.
bool RemovePartEntry(const PartSet& set, std::string_view key);

// The questions OK asks in turn: for each box in the form's order, its question when the box is in mode 1
// with an empty allowed list.
std::vector<uint32_t> OkQuestions(const PartEditorForm& form, const std::vector<PartBoxRef>& boxes);
