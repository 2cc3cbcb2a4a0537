#include "platform/MemoryRegistry.h"

std::optional<RegValue> CMemoryRegistry::QueryValue(std::u16string_view keyPath, std::u16string_view name) {
  const auto key = m_keys.find(NormalKeyPath(keyPath));
  if (key == m_keys.end()) return std::nullopt;
  const auto value = key->second.find(name);
  if (value == key->second.end()) return std::nullopt;
  return value->second;
}

bool CMemoryRegistry::SetValue(std::u16string_view keyPath, std::u16string_view name, const RegValue& value) {
  if (!m_writable) return false;
  m_keys[std::u16string(NormalKeyPath(keyPath))][std::u16string(name)] = value;
  return true;
}
