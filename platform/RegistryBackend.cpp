/*
 * Converts numbers and texts to and from the byte form of stored values, and holds the process's
 * current store. DwordValue and StringValue build what DwordOf and TextOf read back, while
 * CurrentRegistry and SetCurrentRegistry work on the same pointer in CurrentSlot.
 */
#include "platform/RegistryBackend.h"

#include <algorithm>

#include "platform/FileRegistry.h"
#include "platform/UserFolders.h"

namespace {

std::unique_ptr<CRegistryBackend>& CurrentSlot() {
  static std::unique_ptr<CRegistryBackend> current;
  return current;
}

char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

}  // namespace

RegValue DwordValue(uint32_t value) {
  // Low byte first, whatever the host's own order: 2052 (0x0804) is stored as 04 08 00 00.
  return {kRegDword, {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)}};
}

RegValue StringValue(std::u16string_view text) {
  RegValue value{kRegSz, {}};
  value.data.reserve((text.size() + 1) * 2);
  for (char16_t c : text) {
    value.data.push_back(uint8_t(c));
    value.data.push_back(uint8_t(c >> 8));
  }
  value.data.insert(value.data.end(), 2, 0);
  return value;
}

std::optional<uint32_t> DwordOf(const RegValue& value) {
  const auto& d = value.data;
  if (value.type != kRegDword || d.size() != 4) return std::nullopt;
  // The cast keeps a top byte of 0x80 or more from being shifted into the sign bit of an int.
  return d[0] | d[1] << 8 | d[2] << 16 | uint32_t(d[3]) << 24;
}

std::optional<std::u16string> TextOf(const RegValue& value) {
  const auto& d = value.data;
  if (value.type != kRegSz || d.size() < 2) return std::nullopt;
  std::u16string text;
  // An odd last byte is ignored.
  for (size_t i = 0; i + 1 < d.size(); i += 2) {
    const char16_t c = char16_t(d[i] | d[i + 1] << 8);
    if (c == 0) break;
    text += c;
  }
  return text;
}

bool RegNameLess::operator()(std::u16string_view a, std::u16string_view b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char16_t x, char16_t y) { return LowerAscii(x) < LowerAscii(y); });
}

std::u16string_view NormalKeyPath(std::u16string_view keyPath) {
  while (!keyPath.empty() && keyPath.back() == u'\\') keyPath.remove_suffix(1);
  return keyPath;
}

bool CRegistryBackend::SetValues(const std::vector<RegWrite>& writes) {
  bool ok = true;
  // SetValue stands before "&& ok", so one failed write does not stop the later ones.
  for (const RegWrite& write : writes) ok = SetValue(write.keyPath, write.name, write.value) && ok;
  return ok;
}

CRegistryBackend& CurrentRegistry() {
  auto& current = CurrentSlot();
  if (!current) current = std::make_unique<CFileRegistry>(UserConfigFolder() + "/registry");
  // The reference is good as long as the store lives; after SetCurrentRegistry that is up to
  // whoever holds the returned pointer.
  return *current;
}

std::unique_ptr<CRegistryBackend> SetCurrentRegistry(std::unique_ptr<CRegistryBackend> store) {
  auto previous = std::move(CurrentSlot());
  CurrentSlot() = std::move(store);
  return previous;
}
