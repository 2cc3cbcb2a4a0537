/*
 * Implements the locked sets and range maps and their XML form, a single element whose V attribute
 * holds the entries as text. ToXml builds the text under the lock and makes the element after
 * releasing it. FromXml parses first without the lock and then puts the result in through one
 * locked call, so other threads never see part of a load. Single values are parted by '/', ranges
 * by ';' with '/' between their ends, and CStringLib uses its own separator. The containers are
 * hashed, so entries come out in no fixed order.
 */
#include "common/LockedSets.h"

#include <charconv>
#include <mutex>
#include <optional>
#include <string_view>

#include "common/AnsiCodec.h"
#include "common/TextHelpers.h"
#include "common/XMLparse/XmlElement.h"

namespace {

using Guard = std::lock_guard<CCriticalLock>;

// The "V" text of element as ANSI text, or nullopt when the element is not tagged tag.
std::optional<std::string> ReadValueText(const CXmlElement* element, std::u16string_view tag) {
  if (!CXmlElement::IsTag(element, tag)) return std::nullopt;
  return ToAnsi(element->GetAttribute(u"V"));
}

std::unique_ptr<CXmlElement> MakeElement(std::u16string_view tag, const std::string& text) {
  auto element = std::make_unique<CXmlElement>(nullptr, std::u16string(tag));
  element->SetAttribute(u"V", FromAnsi(text));
  return element;
}

// The C library's decimal reading (leading white space, a sign, digits up to the first other character),
// except that a piece without digits or out of the 32-bit range is no number at all.
std::optional<int32_t> ParseInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  // from_chars accepts a minus but no plus, so the plus is skipped here. The digit check after it
  // refuses "+-5", which would otherwise be read as -5.
  if (i < text.size() && text[i] == '+') {
    ++i;
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
  }
  int32_t value = 0;
  // Stops at the first character that is not a digit, so "12ab" gives 12, while "2147483648" is
  // out of range and gives nullopt.
  const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
  if (result.ec != std::errc()) return std::nullopt;
  return value;
}

// Splits text and keeps the pieces for which parse returns a value; one bad piece does not spoil
// the others. With ParseInt, "1/x/3" gives 1 and 3.
template <typename Item, typename Parse>
std::vector<Item> ParseItems(const std::string& text, char separator, Parse parse) {
  std::vector<std::string> pieces;
  SplitFields(text, pieces, separator);
  std::vector<Item> items;
  items.reserve(pieces.size());
  for (const auto& piece : pieces) {
    if (auto item = parse(piece)) items.push_back(*item);
  }
  return items;
}

// A range piece is "start/end"; any other number of parts, or a part that does not parse, drops it.
template <typename Value, typename Parse>
std::vector<std::pair<Value, Value>> ParseRanges(const std::string& text, Parse parse) {
  return ParseItems<std::pair<Value, Value>>(
      text, ';', [&parse](const std::string& piece) -> std::optional<std::pair<Value, Value>> {
        std::vector<std::string> parts;
        SplitFields(piece, parts, '/');
        if (parts.size() != 2) return std::nullopt;
        const auto start = parse(parts[0]);
        const auto end = parse(parts[1]);
        if (!start || !end) return std::nullopt;
        return std::pair{*start, *end};
      });
}

std::string IntRangeText(int32_t start, int32_t end) {
  std::string text;
  AppendInt(text, start);
  AppendInt(text, end);
  return text;
}

}  // namespace

std::string IpRangeText(uint32_t start, uint32_t end) {
  std::string text;
  AppendIp(text, start);
  AppendIp(text, end);
  return text;
}

// The shared bodies

template <typename Value>
void CLockedSet<Value>::Add(const Value& value) {
  Guard guard(lock_);
  values_.insert(value);
}

template <typename Value>
void CLockedSet<Value>::Remove(const Value& value) {
  Guard guard(lock_);
  values_.erase(value);
}

template <typename Value>
bool CLockedSet<Value>::Contains(const Value& value) const {
  Guard guard(lock_);
  return values_.count(value) != 0;
}

// Appends to list without clearing it. The caller gets copies and can go through them without
// holding the lock.
template <typename Value>
void CLockedSet<Value>::GetAll(std::vector<Value>& list) const {
  Guard guard(lock_);
  list.insert(list.end(), values_.begin(), values_.end());
}

template <typename Value>
void CLockedSet<Value>::RemoveAll() {
  Guard guard(lock_);
  values_.clear();
}

template <typename Value>
size_t CLockedSet<Value>::Count() const {
  Guard guard(lock_);
  return values_.size();
}

// A reader sees either the old or the new set, never a half-filled one; the old content is freed after
// the lock is released.
template <typename Value>
void CLockedSet<Value>::Replace(std::vector<Value> items) {
  std::unordered_set<Value> fresh;
  fresh.reserve(items.size());
  for (auto& item : items) fresh.insert(std::move(item));
  // Declared after fresh, so it is destroyed first: the lock is released before fresh frees the
  // old content. Declared above fresh, it would hold up readers during the whole build and the
  // freeing.
  Guard guard(lock_);
  values_.swap(fresh);
}

template <typename Value>
void CLockedRanges<Value>::Add(Value start, Value end) {
  Guard guard(lock_);
  // The map is keyed by the start, and emplace leaves a held key alone: after Add(1, 5), Add(1, 9)
  // still leaves 1 to 5.
  ranges_.emplace(start, end);
}

// Looks for a range that begins exactly at start, not for one that covers it: with 10 to 20 held,
// 10 is found and 15 is not.
template <typename Value>
bool CLockedRanges<Value>::Contains(Value start) const {
  Guard guard(lock_);
  return ranges_.count(start) != 0;
}

template <typename Value>
void CLockedRanges<Value>::GetRanges(std::vector<std::pair<Value, Value>>& list) const {
  Guard guard(lock_);
  list.insert(list.end(), ranges_.begin(), ranges_.end());
}

template <typename Value>
void CLockedRanges<Value>::RemoveAll() {
  Guard guard(lock_);
  ranges_.clear();
}

template <typename Value>
size_t CLockedRanges<Value>::Count() const {
  Guard guard(lock_);
  return ranges_.size();
}

template <typename Value>
void CLockedRanges<Value>::Replace(const std::vector<std::pair<Value, Value>>& ranges) {
  std::unordered_map<Value, Value> fresh(ranges.begin(), ranges.end());  // a repeated start keeps its first end
  Guard guard(lock_);
  ranges_.swap(fresh);
}

template <typename Value>
void CLockedRanges<Value>::Merge(const std::vector<std::pair<Value, Value>>& ranges) {
  Guard guard(lock_);
  ranges_.insert(ranges.begin(), ranges.end());  // an existing start keeps its end
}

// The template bodies exist only in this source file, so other files can link only against the
// value types instantiated here. A new value type needs its own line.
template class CLockedSet<int32_t>;
template class CLockedSet<uint32_t>;
template class CLockedSet<std::string>;
template class CLockedRanges<int32_t>;
template class CLockedRanges<uint32_t>;

// CIntManager

std::unique_ptr<CXmlElement> CIntManager::ToXml() const {
  std::string text;
  {
    // The inner block ends the lock before the text is converted and the element allocated.
    Guard guard(lock_);
    for (int32_t value : values_) AppendInt(text, value);
  }
  return MakeElement(u"CIntManager", text);
}

bool CIntManager::FromXml(const CXmlElement* element) {
  const auto text = ReadValueText(element, u"CIntManager");
  if (!text) return false;
  // Pieces that do not parse are dropped, and if none is left the set ends up empty.
  Replace(ParseItems<int32_t>(*text, '/', ParseInt));
  return true;
}

// CIntSectManager

bool CIntSectManager::Remove(int32_t start, int32_t end) {
  Guard guard(lock_);
  const auto it = ranges_.find(start);
  // Both ends must match: with 1 to 5 held, Remove(1, 6) erases nothing and returns false.
  if (it == ranges_.end() || it->second != end) return false;
  ranges_.erase(it);
  return true;
}

void CIntSectManager::GetAll(std::vector<std::string>& list) const {
  Guard guard(lock_);
  for (const auto& [start, end] : ranges_) list.push_back(IntRangeText(start, end));
}

bool CIntSectManager::FromXml(const CXmlElement* element) {
  const auto text = ReadValueText(element, u"CIntSectManager");
  if (!text) return false;
  // Merges where CIPSectManager replaces: ranges already held stay, and a held start keeps its end
  // even if the element gives another.
  Merge(ParseRanges<int32_t>(*text, ParseInt));
  return true;
}

std::unique_ptr<CXmlElement> CIntSectManager::ToXml() const {
  std::string text;
  {
    Guard guard(lock_);
    for (const auto& [start, end] : ranges_) AppendString(text, IntRangeText(start, end), ';');
  }
  return MakeElement(u"CIntSectManager", text);
}

// CIPMangager

std::unique_ptr<CXmlElement> CIPMangager::ToXml() const {
  std::string text;
  {
    Guard guard(lock_);
    for (uint32_t address : values_) AppendIp(text, address);
  }
  return MakeElement(u"CIPMangager", text);
}

bool CIPMangager::FromXml(const CXmlElement* element) {
  const auto text = ReadValueText(element, u"CIPMangager");
  if (!text) return false;
  Replace(ParseItems<uint32_t>(*text, '/', ParseIp));
  return true;
}

// CIPSectManager

void CIPSectManager::Remove(uint32_t start) {
  Guard guard(lock_);
  // The start alone names the range, since the map holds at most one range for each start.
  ranges_.erase(start);
}

void CIPSectManager::GetAll(std::vector<std::string>& list) const {
  Guard guard(lock_);
  for (const auto& [start, end] : ranges_) list.push_back(IpRangeText(start, end));
}

std::unique_ptr<CXmlElement> CIPSectManager::ToXml() const {
  std::string text;
  {
    Guard guard(lock_);
    for (const auto& [start, end] : ranges_) AppendString(text, IpRangeText(start, end), ';');
  }
  return MakeElement(u"CIPSectManager", text);
}

bool CIPSectManager::FromXml(const CXmlElement* element) {
  const auto text = ReadValueText(element, u"CIPSectManager");
  if (!text) return false;
  // The ranges held before are dropped, even when the element yields none.
  Replace(ParseRanges<uint32_t>(*text, ParseIp));
  return true;
}

// CStringLib

void CStringLib::AddFromString(const std::string& text) {
  std::vector<std::string> pieces;
  SplitFields(text, pieces, separator_);
  // Taken after the split, so the lock covers only the inserts. Words already held stay, and
  // repeated ones are kept once.
  Guard guard(lock_);
  for (auto& piece : pieces) values_.insert(std::move(piece));
}

void CStringLib::ToString(std::string& out) const {
  Guard guard(lock_);
  for (const auto& entry : values_) AppendString(out, entry, separator_);
}

std::unique_ptr<CXmlElement> CStringLib::ToXml() const {
  std::string text;
  // ToString takes the lock itself and has released it by the time the element is made.
  ToString(text);
  return MakeElement(u"CStringLib", text);
}

bool CStringLib::FromXml(const CXmlElement* element) {
  const auto text = ReadValueText(element, u"CStringLib");
  if (!text) return false;
  std::vector<std::string> pieces;
  // Text must be read with the separator it was written with, so the writing and the reading
  // object need the same separator_.
  SplitFields(*text, pieces, separator_);
  // Drops the earlier words, unlike AddFromString, which adds to them.
  Replace(std::move(pieces));
  return true;
}
