#include "logs/query/core/QueryCondition.h"

#include "common/AnsiCodec.h"
#include "common/PolicyStore.h"
#include "common/TextHelpers.h"
#include "logs/records/LogFilter.h"
#include "res/ids/SharedIds.h"

namespace {

constexpr uint32_t kNoAddress = 0xFFFFFFFF;  // what a text that is no address stands for: no machine has it
constexpr size_t kMacTextLength = 17;
constexpr uint64_t kAllMachines = uint64_t{1} << CLogFilter::kAllMachinesBit;

}  // namespace

std::vector<std::string> KeywordsOf(std::u16string_view text) {
  std::u16string lower(text);
  for (char16_t& c : lower)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  std::vector<std::string> pieces;
  SplitFields(ToAnsi(lower), pieces, ':');
  // "qq:" is one keyword and ":" none: an empty piece would match every record.
  std::erase_if(pieces, [](const std::string& piece) { return piece.empty(); });
  return pieces;
}

bool BuildCondition(const QueryInput& input, const CPolicyStore& store, LogCondition& condition,
                    std::vector<uint32_t>& boxes) {
  condition.ips.clear();
  condition.macs.clear();
  condition.accounts = input.pickedAccounts;
  condition.keywords.clear();
  const std::u16string& text = input.text;
  switch (input.by) {
    case QueryInput::kByIp:
      condition.kind = LogCondition::kByAddress;
      if (!text.empty()) condition.ips.insert(ParseIp(ToAnsi(text)).value_or(kNoAddress));
      break;
    case QueryInput::kByMac: {
      condition.kind = LogCondition::kByMac;
      uint8_t mac[6] = {};
      if (text.size() == kMacTextLength && StringToMac(mac, text)) {
        condition.macs.insert(MacToKey(mac));
      } else if (!text.empty()) {
        boxes.push_back(ids::IDS_BAD_MAC);
      }
      break;
    }
    case QueryInput::kByName:
      condition.kind = LogCondition::kByAddress;
      store.FindMachinesByName(ToAnsi(text), condition.ips);
      break;
    case QueryInput::kByMark:
      condition.kind = LogCondition::kByAddress;
      store.FindMachinesByMark(ToAnsi(text), condition.ips);
      break;
    case QueryInput::kByAccount:
      condition.kind = LogCondition::kByAccount;
      if (const uint64_t key = AccountNameToKey(text); key != 0) condition.accounts.insert(key);
      break;
    case QueryInput::kByKeyword:
      condition.kind = LogCondition::kByKeyword;
      condition.keywords = KeywordsOf(text);
      break;
  }

  if (condition.kind == LogCondition::kByMac) {
    condition.macs.insert(input.checkedMacs.begin(), input.checkedMacs.end());
  } else {
    condition.ips.insert(input.checkedIps.begin(), input.checkedIps.end());
  }

  const bool chosen = condition.kind == LogCondition::kByAddress   ? !condition.ips.empty()
                      : condition.kind == LogCondition::kByMac     ? !condition.macs.empty()
                      : condition.kind == LogCondition::kByAccount ? !condition.accounts.empty()
                                                                   : !condition.keywords.empty();
  if (!chosen) {
    boxes.push_back(ids::IDS_NOTHING_CHOSEN);
    return false;
  }

  // Only the value 1 is the log-reading right.
  const CPurViewManager* rights = store.GetPurView();
  const bool allMachines =
      rights && rights->m_bReadLog == 1 && rights->GetOPGid() == -1 && input.rootChecked && !input.preset;
  condition.serviceMask = allMachines ? condition.serviceMask | kAllMachines : condition.serviceMask & ~kAllMachines;

  store.RestrictIpSetToReadableGroups(condition.ips);
  store.RestrictMacSetToReadableGroups(condition.macs);

  bool complete = false;
  switch (condition.kind) {
    case LogCondition::kByAddress:
      complete = allMachines || !condition.ips.empty();
      break;
    case LogCondition::kByMac:
      complete = !condition.macs.empty();
      break;
    case LogCondition::kByAccount:
      complete = !condition.accounts.empty() && (allMachines || !condition.ips.empty());
      break;
    default:
      complete = !condition.keywords.empty() && (allMachines || !condition.ips.empty());
      break;
  }
  if (!complete) boxes.push_back(allMachines ? ids::IDS_NOTHING_CHOSEN : ids::IDS_LOG_NO_RIGHT);
  return complete;
}
