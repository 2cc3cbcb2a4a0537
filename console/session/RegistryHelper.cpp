/*
 * Puts the console's key in front of a section and passes reads and writes to the current registry
 * store. A read has two stages, finding the value and matching its type, and a miss in either
 * gives the caller's default.
 */
#include "console/session/RegistryHelper.h"

#include "platform/RegistryBackend.h"

namespace {
constexpr std::u16string_view kConsoleKey = u"HKEY_LOCAL_MACHINE\\Software\\DODEROVAZI\\LanwardenClient\\";
}

// The prefix already ends in a backslash, so a section is passed without a leading one.
std::u16string CRegistryHelper::KeyPath(std::u16string_view section) {
  return std::u16string(kConsoleKey) + std::u16string(section);
}

uint32_t CRegistryHelper::ReadDword(std::u16string_view section, std::u16string_view name, uint32_t def) {
  const auto value = CurrentRegistry().QueryValue(KeyPath(section), name);
  // A missing value and one of the wrong type both end as nullopt, so the caller cannot tell them
  // apart.
  const auto number = value ? DwordOf(*value) : std::nullopt;
  return number.value_or(def);
}

std::u16string CRegistryHelper::ReadString(std::u16string_view section, std::u16string_view name,
                                           std::u16string_view def) {
  const auto value = CurrentRegistry().QueryValue(KeyPath(section), name);
  auto text = value ? TextOf(*value) : std::nullopt;
  return text ? std::move(*text) : std::u16string(def);
}

bool CRegistryHelper::WriteString(std::u16string_view section, std::u16string_view name, std::u16string_view text) {
  return CurrentRegistry().SetValue(KeyPath(section), name, StringValue(text));
}

bool CRegistryHelper::WriteDword(std::u16string_view section, std::u16string_view name, uint32_t value) {
  return CurrentRegistry().SetValue(KeyPath(section), name, DwordValue(value));
}

bool CRegistryHelper::WriteAll(std::vector<RegWrite> writes) {
  // Each keyPath arrives as a section and leaves as a full path. The vector is taken by value, so
  // a caller that passes a copy keeps its sections unchanged.
  for (RegWrite& write : writes) write.keyPath = KeyPath(write.keyPath);
  return CurrentRegistry().SetValues(writes);
}
