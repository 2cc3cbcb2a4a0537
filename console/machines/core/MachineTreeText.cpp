/*
 * Builds the machine tree's texts from values the caller hands in, with no state of its own. The
 * root and tip texts first turn raw figures into readable ones, then put them into string-table
 * templates; the export walks an outline and converts each label to ANSI.
 */
#include "console/machines/core/MachineTreeText.h"

#include <algorithm>

#include "common/AnsiCodec.h"
#include "common/Rule.h"
#include "common/TextHelpers.h"
#include "res/StringTable.h"
#include "res/ids/MachineTreeIds.h"
#include "res/ids/SharedIds.h"

namespace {

// Digits and a minus sign are plain ASCII, so widening char by char is enough.
std::u16string Decimal(int64_t value) {
  const std::string text = std::to_string(value);
  return std::u16string(text.begin(), text.end());
}

}  // namespace

std::u16string MachineRootText(int64_t machines, uint64_t trafficBytes) {
  std::u16string traffic;
  FormatByteSize(trafficBytes, traffic);
  return FormatText(LoadStr(ids::IDS_ROOT_TEXT), {LoadStr(ids::IDS_ALL_MACHINES), Decimal(machines), traffic});
}

// Without figures the three texts stay empty but are still passed, so the template gets its five
// arguments either way.
std::u16string MachineTipText(std::u16string_view hint, std::u16string_view name, const CRule* figures) {
  std::u16string traffic, time, rate;
  if (figures) {
    const auto bytes = static_cast<uint64_t>(figures->m_stats.m_nTraffic);
    const auto milliseconds = static_cast<uint64_t>(figures->m_stats.m_nOnlineTime);
    FormatByteSize(bytes, traffic);
    FormatDuration(milliseconds, time);
    FormatRate(bytes, milliseconds, rate);
  }
  return FormatText(LoadStr(ids::IDS_ITEM_TIP), {hint, name, traffic, time, rate});
}

std::string TreeExportText(const TreeOutline& outline) {
  std::string text = ToAnsi(outline.root) + "\r\n";
  for (const auto& [group, machines] : outline.groups) {
    text += "  " + ToAnsi(group) + "\r\n";
    for (const std::u16string& machine : machines) text += "    " + ToAnsi(machine) + "\r\n";
  }
  return text;
}
