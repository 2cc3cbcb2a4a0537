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
  if (i < text.size() && text[i] == '+') {
    ++i;
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
  }
  int32_t value = 0;
  const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
  if (result.ec != std::errc()) return std::nullopt;
  return value;
}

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

std::string IpRangeText(uint32_t start, uint32_t end) {
  std::string text;
  AppendIp(text, start);
  AppendIp(text, end);
  return text;
}

// Builds the new content outside the lock and swaps it in under one hold, so that a reader sees either
// the old or the new set, never a half-filled one; the old content is freed after the lock is released.
template <typename Container, typename Items>
void Replace(CCriticalLock& lock, Container& held, Items items) {
  Container fresh;
  fresh.reserve(items.size());
  for (auto& item : items) fresh.insert(std::move(item));
  Guard guard(lock);
  held.swap(fresh);
}

}  // namespace

// CIntManager

void CIntManager::Add(int32_t value) {
  Guard guard(lock_);
  values_.insert(value);
}

void CIntManager::Remove(int32_t value) {
  Guard guard(lock_);
  values_.erase(value);
}

bool CIntManager::Contains(int32_t value) const {
  Guard guard(lock_);
  return values_.count(value) != 0;
}

void CIntManager::GetAll(std::vector<int32_t>& list) const {
  Guard guard(lock_);
  list.insert(list.end(), values_.begin(), values_.end());
}

void CIntManager::RemoveAll() {
  Guard guard(lock_);
  values_.clear();
}

size_t CIntManager::Count() const {
  Guard guard(lock_);
  return values_.size();
}

std::unique_ptr<CXmlElement> CIntManager::ToXml() const {
  std::string text;
  {
    Guard guard(lock_);
    for (int32_t value : values_) AppendInt(text, value);
  }
  return MakeElement(u"CIntManager", text);
}

bool CIntManager::FromXml(const CXmlElement* element) {
  const auto text = ReadValueText(element, u"CIntManager");
  if (!text) return false;
  Replace(lock_, values_, ParseItems<int32_t>(*text, '/', ParseInt));
  return true;
}

// CIntSectManager

void CIntSectManager::Add(int32_t start, int32_t end) {
  Guard guard(lock_);
  ranges_.emplace(start, end);
}

bool CIntSectManager::Remove(int32_t start, int32_t end) {
  Guard guard(lock_);
  const auto it = ranges_.find(start);
  if (it == ranges_.end() || it->second != end) return false;
  ranges_.erase(it);
  return true;
}

bool CIntSectManager::Contains(int32_t start) const {
  Guard guard(lock_);
  return ranges_.count(start) != 0;
}

void CIntSectManager::GetAll(std::vector<std::string>& list) const {
  Guard guard(lock_);
  for (const auto& [start, end] : ranges_) list.push_back(IntRangeText(start, end));
}

void CIntSectManager::GetRanges(std::vector<std::pair<int32_t, int32_t>>& list) const {
  Guard guard(lock_);
  list.insert(list.end(), ranges_.begin(), ranges_.end());
}

void CIntSectManager::RemoveAll() {
  Guard guard(lock_);
  ranges_.clear();
}

size_t CIntSectManager::Count() const {
  Guard guard(lock_);
  return ranges_.size();
}

bool CIntSectManager::FromXml(const CXmlElement* element) {
  const auto text = ReadValueText(element, u"CIntSectManager");
  if (!text) return false;
  const auto ranges = ParseRanges<int32_t>(*text, ParseInt);
  Guard guard(lock_);
  for (const auto& range : ranges) ranges_.insert(range);  // an existing start keeps its end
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

void CIPMangager::Add(uint32_t address) {
  Guard guard(lock_);
  addresses_.insert(address);
}

void CIPMangager::Remove(uint32_t address) {
  Guard guard(lock_);
  addresses_.erase(address);
}

bool CIPMangager::Contains(uint32_t address) const {
  Guard guard(lock_);
  return addresses_.count(address) != 0;
}

void CIPMangager::GetAll(std::vector<uint32_t>& list) const {
  Guard guard(lock_);
  list.insert(list.end(), addresses_.begin(), addresses_.end());
}

void CIPMangager::RemoveAll() {
  Guard guard(lock_);
  addresses_.clear();
}

size_t CIPMangager::Count() const {
  Guard guard(lock_);
  return addresses_.size();
}

std::unique_ptr<CXmlElement> CIPMangager::ToXml() const {
  std::string text;
  {
    Guard guard(lock_);
    for (uint32_t address : addresses_) AppendIp(text, address);
  }
  return MakeElement(u"CIPMangager", text);
}

bool CIPMangager::FromXml(const CXmlElement* element) {
  const auto text = ReadValueText(element, u"CIPMangager");
  if (!text) return false;
  Replace(lock_, addresses_, ParseItems<uint32_t>(*text, '/', ParseIp));
  return true;
}

// CIPSectManager

void CIPSectManager::Add(uint32_t start, uint32_t end) {
  Guard guard(lock_);
  ranges_.emplace(start, end);
}

void CIPSectManager::Remove(uint32_t start) {
  Guard guard(lock_);
  ranges_.erase(start);
}

bool CIPSectManager::Contains(uint32_t start) const {
  Guard guard(lock_);
  return ranges_.count(start) != 0;
}

void CIPSectManager::GetAll(std::vector<std::string>& list) const {
  Guard guard(lock_);
  for (const auto& [start, end] : ranges_) list.push_back(IpRangeText(start, end));
}

void CIPSectManager::GetRanges(std::vector<std::pair<uint32_t, uint32_t>>& list) const {
  Guard guard(lock_);
  list.insert(list.end(), ranges_.begin(), ranges_.end());
}

void CIPSectManager::RemoveAll() {
  Guard guard(lock_);
  ranges_.clear();
}

size_t CIPSectManager::Count() const {
  Guard guard(lock_);
  return ranges_.size();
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
  Replace(lock_, ranges_, ParseRanges<uint32_t>(*text, ParseIp));  // a repeated start keeps its first end
  return true;
}

// CStringLib

void CStringLib::Add(const std::string& text) {
  Guard guard(lock_);
  entries_.insert(text);
}

void CStringLib::Remove(const std::string& text) {
  Guard guard(lock_);
  entries_.erase(text);
}

bool CStringLib::Contains(const std::string& text) const {
  Guard guard(lock_);
  return entries_.count(text) != 0;
}

void CStringLib::GetAll(std::vector<std::string>& list) const {
  Guard guard(lock_);
  list.insert(list.end(), entries_.begin(), entries_.end());
}

void CStringLib::RemoveAll() {
  Guard guard(lock_);
  entries_.clear();
}

size_t CStringLib::Count() const {
  Guard guard(lock_);
  return entries_.size();
}

void CStringLib::AddFromString(const std::string& text) {
  std::vector<std::string> pieces;
  SplitFields(text, pieces, separator_);
  Guard guard(lock_);
  for (auto& piece : pieces) entries_.insert(std::move(piece));
}

void CStringLib::ToString(std::string& out) const {
  Guard guard(lock_);
  for (const auto& entry : entries_) AppendString(out, entry, separator_);
}

std::unique_ptr<CXmlElement> CStringLib::ToXml() const {
  std::string text;
  ToString(text);
  return MakeElement(u"CStringLib", text);
}

bool CStringLib::FromXml(const CXmlElement* element) {
  const auto text = ReadValueText(element, u"CStringLib");
  if (!text) return false;
  std::vector<std::string> pieces;
  SplitFields(*text, pieces, separator_);
  Replace(lock_, entries_, std::move(pieces));
  return true;
}
