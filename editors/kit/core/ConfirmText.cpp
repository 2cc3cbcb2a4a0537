/*
 * Builds the questions by appending the checked groups or machines to a loaded prompt.
 */
#include "editors/kit/core/ConfirmText.h"

#include "common/AnsiCodec.h"
#include "common/TextHelpers.h"
#include "res/StringTable.h"
#include "res/ids/EditorKitIds.h"

namespace {

constexpr size_t kListedAddresses = 152;
constexpr size_t kAddressesPerLine = 5;

}  // namespace

std::u16string GroupConfirmText(const std::vector<int32_t>& groups, const std::vector<std::string>& names) {
  std::u16string text = LoadStr(ids::IDS_RULE_APPLY_TO);
  for (size_t i = 0; i < groups.size(); ++i) {
    // Names pair with groups by position in the vectors, not by group index. A group 7 past the
    // end of names shows as "(7) ".
    text += FromAnsi(i < names.size() ? names[i] : std::string());
    text += u'(';
    text += FromAnsi(std::to_string(groups[i]));
    text += u") ";
  }
  return text;
}

std::u16string MachineConfirmText(const std::vector<uint32_t>& addresses) {
  std::u16string text = LoadStr(ids::IDS_RULE_APPLY_TO);
  for (size_t i = 0; i < addresses.size() && i < kListedAddresses; ++i) {
    text += IpToWide(addresses[i]);
    // i starts at 0, so the fifth address (i = 4) is the first to end a line.
    text += (i + 1) % kAddressesPerLine == 0 ? u"\r\n" : u",";
  }
  if (addresses.size() >= kListedAddresses) text += u"  ...";
  return text;
}
