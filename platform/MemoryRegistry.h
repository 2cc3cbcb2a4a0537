// A settings store held in memory, for tests: it can refuse writes, as a registry without write rights does.
#pragma once

#include "platform/RegistryBackend.h"

class CMemoryRegistry : public CRegistryBackend {
 public:
  std::optional<RegValue> QueryValue(std::u16string_view keyPath, std::u16string_view name) override;
  bool SetValue(std::u16string_view keyPath, std::u16string_view name, const RegValue& value) override;

  void SetWritable(bool writable) { m_writable = writable; }
  const RegKeys& Keys() const { return m_keys; }

 private:
  RegKeys m_keys;
  bool m_writable = true;
};
