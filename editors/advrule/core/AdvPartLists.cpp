#include "editors/advrule/core/AdvPartLists.h"

#include <cstdlib>

#include "common/AdvRule.h"
#include "common/AnsiCodec.h"
#include "common/TextHelpers.h"
#include "res/ids/AdvRuleIds.h"
#include "res/ids/SharedIds.h"

namespace {

template <typename... Visitors>
struct Overloaded : Visitors... {
  using Visitors::operator()...;
};
// C++20 deduces an aggregate's arguments, but clang 14 does not yet.
template <typename... Visitors>
Overloaded(Visitors...) -> Overloaded<Visitors...>;

PartEntry Entry(std::string key) { return {FromAnsi(key), std::move(key)}; }

// The texts of a range "start/end", read as the C library reads numbers.
std::optional<std::pair<std::string, std::string>> RangeFields(std::string_view key) {
  std::vector<std::string> fields;
  SplitFields(key, fields, '/');
  if (fields.size() < 2) return std::nullopt;
  return std::pair{fields[0], fields[1]};
}

int32_t Number(const std::string& text) { return static_cast<int32_t>(std::atol(text.c_str())); }

// The platform's conversion gives 255.255.255.255 for text that is not an address.
uint32_t Address(std::string_view text) { return ParseIp(text).value_or(0xFFFFFFFFu); }

// A value the set holds already is skipped without a word.
template <typename Set, typename Value>
PartAdd AddValue(Set& set, const Value& value, std::string key) {
  if (set.Contains(value)) return PartAdd{};
  set.Add(value);
  return PartAdd{0, Entry(std::move(key))};
}

// A range whose start is taken is refused with box taken; the entry reads start '/' end.
template <typename Ranges, typename Value>
PartAdd AddRange(Ranges& ranges, Value start, Value end, uint32_t taken, void (*append)(std::string&, Value, char)) {
  if (ranges.Contains(start)) return PartAdd{taken, std::nullopt};
  ranges.Add(start, end);
  std::string key;
  append(key, start, '/');
  append(key, end, '/');
  return PartAdd{0, Entry(std::move(key))};
}

}  // namespace

std::vector<PartBoxRef> BindPart(AdvPart part, CAdvRule& rule) {
  auto words = [](CAdvRule::WordPart& box, bool blocked = true) {
    return PartBoxRef{&box.m_nCtrlType, &box.allow, blocked ? PartSet(&box.block) : PartSet()};
  };
  auto ports = [](CAdvRule::PortPart& box) { return PartBoxRef{&box.m_nCtrlType, &box.ports, &box.ranges}; };
  switch (part) {
    case AdvPart::kIp:
      return {{&rule.m_ipRule.m_nCtrlType, &rule.m_ipRule.addresses, &rule.m_ipRule.ranges}};
    case AdvPart::kPort:
      return {ports(rule.m_tcpRule), ports(rule.m_udpRule)};
    case AdvPart::kKeyWord:
      return {words(rule.m_keyRule, false)};
    case AdvPart::kFileDown:
      return {words(rule.m_fileDown)};
    case AdvPart::kFileUp:
      return {words(rule.m_fileUp)};
    case AdvPart::kSendMail:
      return {words(rule.m_sendMail.sBox), words(rule.m_sendMail.rBox)};
    case AdvPart::kReceiveMail:
      return {words(rule.m_recvMail.sBox), words(rule.m_recvMail.rBox)};
  }
  return {};
}

std::vector<PartEntry> PartEntries(const PartSet& set) {
  std::vector<std::string> keys;
  std::visit(Overloaded{
                 [](std::monostate) {},
                 [&](CIPMangager* addresses) {
                   std::vector<uint32_t> all;
                   addresses->GetAll(all);
                   for (uint32_t address : all) keys.push_back(IpToString(address));
                 },
                 [&](CIntManager* ports) {
                   std::vector<int32_t> all;
                   ports->GetAll(all);
                   for (int32_t port : all) keys.push_back(std::to_string(port));
                 },
                 [&](auto* other) { other->GetAll(keys); },
             },
             set);
  std::vector<PartEntry> entries;
  entries.reserve(keys.size());
  for (std::string& key : keys) entries.push_back(Entry(std::move(key)));
  return entries;
}

bool IsPartSetEmpty(const PartSet& set) {
  return std::visit(Overloaded{[](std::monostate) { return true; }, [](auto* held) { return held->Count() == 0; }},
                    set);
}

uint32_t CheckRangeRoom(const PartSet& set) {
  return std::visit(Overloaded{
                        [](CIPSectManager* ranges) -> uint32_t {
                          return ranges->Count() >= kMaxPartRanges ? ids::IDS_RANGES_FULL : 0;
                        },
                        [](CIntSectManager* ranges) -> uint32_t {
                          return ranges->Count() >= kMaxPartRanges ? ids::IDS_RANGES_FULL : 0;
                        },
                        [](auto) -> uint32_t { return 0; },
                    },
                    set);
}

PartAdd AddPartValue(const PartSet& set, const PartValue& value) {
  const auto address = static_cast<uint32_t>(value.first);
  const auto port = static_cast<int32_t>(value.first);
  return std::visit(Overloaded{
                        [](std::monostate) { return PartAdd{}; },
                        [&](CIPMangager* addresses) { return AddValue(*addresses, address, IpToString(address)); },
                        [&](CIPSectManager* ranges) {
                          return AddRange(*ranges, address, static_cast<uint32_t>(value.second),
                                          ids::IDS_RANGE_START_TAKEN, &AppendIp);
                        },
                        [&](CIntManager* ports) { return AddValue(*ports, port, std::to_string(port)); },
                        [&](CIntSectManager* ranges) {
                          return AddRange(*ranges, port, static_cast<int32_t>(value.second),
                                          ids::IDS_AR_PORT_RANGE_TAKEN, &AppendInt);
                        },
                        [&](CStringLib* words) {
                          std::string word = ToAnsi(value.text);
                          return AddValue(*words, word, word);
                        },
                    },
                    set);
}

bool RemovePartEntry(const PartSet& set, std::string_view key) {
  return std::visit(Overloaded{
                        [](std::monostate) { return false; },
                        [&](CIPMangager* addresses) {
                          addresses->Remove(Address(key));
                          return true;
                        },
                        [&](CIPSectManager* ranges) {
                          const auto fields = RangeFields(key);
                          if (fields) ranges->Remove(Address(fields->first));
                          return fields.has_value();
                        },
                        [&](CIntManager* ports) {
                          ports->Remove(Number(std::string(key)));
                          return true;
                        },
                        [&](CIntSectManager* ranges) {
                          const auto fields = RangeFields(key);
                          if (fields) ranges->Remove(Number(fields->first), Number(fields->second));
                          return fields.has_value();
                        },
                        [&](CStringLib* words) {
                          words->Remove(std::string(key));
                          return true;
                        },
                    },
                    set);
}

std::vector<uint32_t> OkQuestions(const PartEditorForm& form, const std::vector<PartBoxRef>& boxes) {
  std::vector<uint32_t> questions;
  for (size_t index : form.okOrder) {
    const PartBoxForm& box = form.boxes[index];
    const PartBoxRef& held = boxes[index];
    if (box.okQuestion != 0 && *held.mode == 1 && IsPartSetEmpty(held.allowed)) questions.push_back(box.okQuestion);
  }
  return questions;
}
