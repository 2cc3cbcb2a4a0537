/*
 * Decides which typed values pass and what is handed back, without any window. Texts are checked
 * by table: the kind selects a TextRule and CheckValueText applies its limits in turn. Ports,
 * ranges and subnets have small functions of their own. Output parameters are written only after
 * every test has passed, so a refusal leaves the caller's value alone.
 */
#include "editors/values/core/ValueChecks.h"

#include <arpa/inet.h>

#include <iterator>

#include "common/AnsiCodec.h"
#include "common/TextHelpers.h"
#include "res/StringTable.h"
#include "res/ids/SharedIds.h"
#include "res/ids/ValueDlgIds.h"

namespace {

// An empty required or cutPrefix switches that test off, and minCharsAfterCut counts only when a
// prefix was cut.
struct TextRule {
  size_t minChars;
  size_t maxChars;
  bool lowerCase;
  std::u16string_view forbidden;
  std::u16string_view required;   // a character that must occur, or none
  std::u16string_view cutPrefix;  // cut when the text begins with it (case-sensitive)
  size_t minCharsAfterCut;
  uint32_t box;
};

constexpr std::u16string_view kWordForbidden = u"\\/<>\t\n?\r#(*!";

// In the order of ValueTextKind.
constexpr TextRule kTextRules[] = {
    {1, 60, true, u"\\/<>\t\n?#*\"", {}, {}, 0, ids::IDS_BAD_NAME},
    {1, 10, true, u"\\/<>\t\n?\r#.*!,", {}, {}, 0, ids::IDS_BAD_NAME},
    {1, 60, true, kWordForbidden, {}, {}, 0, ids::IDS_BAD_NAME},
    {1, 100, false, kWordForbidden, {}, u"www.", 3, ids::IDS_BAD_NAME},
    {3, 30, true, u"/", u".", {}, 0, ids::IDS_VALUE_BAD_MAIL},
};
// The kind indexes the table without a range check. This catches a missing or extra row, but not
// two rows in the wrong order; a kind added after kMailDomain must take its place here.
static_assert(std::size(kTextRules) == static_cast<size_t>(ValueTextKind::kMailDomain) + 1);

// Only A-Z: the stored values are ANSI text, where other letters have no case of their own.
void LowerAsciiLetters(std::u16string& text) {
  for (char16_t& c : text) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
}

}  // namespace

uint32_t CheckValueText(ValueTextKind kind, std::u16string_view typed, std::u16string& value) {
  const TextRule& rule = kTextRules[static_cast<size_t>(kind)];
  if (typed.size() < rule.minChars || typed.size() > rule.maxChars) return rule.box;
  std::u16string text(typed);
  if (rule.lowerCase) LowerAsciiLetters(text);
  if (text.find_first_of(rule.forbidden) != std::u16string::npos) return rule.box;
  if (!rule.required.empty() && text.find(rule.required) == std::u16string::npos) return rule.box;
  if (!rule.cutPrefix.empty() && text.starts_with(rule.cutPrefix)) {
    text.erase(0, rule.cutPrefix.size());
    if (text.size() < rule.minCharsAfterCut) return rule.box;
  }
  if (!FitsAnsi(text)) return rule.box;
  value = std::move(text);
  return 0;
}

uint32_t CheckPort(std::u16string_view typed, int32_t& port) {
  const int32_t number = LeadingNumber(typed);
  if (number < kMinPort || number > kMaxPort) return ids::IDS_BAD_PORT;
  port = number;
  return 0;
}

uint32_t CheckPortRange(std::u16string_view start, std::u16string_view end, int32_t& first, int32_t& last) {
  int32_t from = 0, to = 0;
  // The locals keep a half-valid range from reaching the caller: with 80 and 70000 the start
  // passes, yet first stays unchanged.
  if (CheckPort(start, from) != 0 || CheckPort(end, to) != 0 || from > to) return ids::IDS_BAD_PORT;
  first = from;
  last = to;
  return 0;
}

uint32_t CheckAddressRange(uint32_t startNetworkOrder, uint32_t endNetworkOrder) {
  return ntohl(startNetworkOrder) > ntohl(endNetworkOrder) ? ids::IDS_RANGE_REVERSED : 0;
}

std::u16string AddAddressQuestion(std::u16string_view dotted) {
  return FormatText(LoadStr(ids::IDS_VALUE_ADD_CONFIRM), {dotted});
}

// Text that does not parse becomes 0 and is refused just like 0.0.0.0.
bool IsSubnetAccepted(std::u16string_view subnetDotted) { return ParseIp(ToAnsi(subnetDotted)).value_or(0) != 0; }
