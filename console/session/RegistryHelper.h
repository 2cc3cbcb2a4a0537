// Reads and writes the console's values under "Software\DODEROVAZI\LanwardenClient\<section>" of the
// machine's settings store (the process's current registry store). Failures are silent: a read gives the
// default, a write reports false.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/RegistryBackend.h"

class CRegistryHelper {
 public:
  // The value when it is a REG_DWORD of exactly 4 bytes, else def.
  static uint32_t ReadDword(std::u16string_view section, std::u16string_view name, uint32_t def);
  // The text when the value is a REG_SZ of at least 2 bytes (up to its first NUL), else def.
  static std::u16string ReadString(std::u16string_view section, std::u16string_view name, std::u16string_view def = {});
  static bool WriteString(std::u16string_view section, std::u16string_view name, std::u16string_view text);
  static bool WriteDword(std::u16string_view section, std::u16string_view name, uint32_t value);
  // Several values at once, in one rewrite of a settings file; the key paths are sections.
  static bool WriteAll(std::vector<RegWrite> writes);

  // The full key path of a section; the empty section is the console's key itself.
  static std::u16string KeyPath(std::u16string_view section);
};
