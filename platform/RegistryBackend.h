// The settings store that stands in for the registry: typed values (DWORD, string, raw bytes) under
// backslash-separated key paths, with the registry's case-insensitive names. The process has one current
// store; tests replace it with a CMemoryRegistry.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The registry's numbering of value types.
constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDword = 4;

// A value as the registry keeps it: its type and its bytes (REG_DWORD little-endian, REG_SZ UTF-16LE with
// its terminating NUL). The bytes need not match the type; readers check them.
struct RegValue {
  uint32_t type = kRegBinary;
  std::vector<uint8_t> data;

  bool operator==(const RegValue&) const = default;
};

RegValue DwordValue(uint32_t value);
RegValue StringValue(std::u16string_view text);
// The number of a REG_DWORD of exactly 4 bytes.
std::optional<uint32_t> DwordOf(const RegValue& value);
// The text of a REG_SZ of at least 2 bytes, up to its first NUL; a text stored without its terminating NUL
// keeps its last character.
std::optional<std::u16string> TextOf(const RegValue& value);

// Orders names ignoring ASCII case, as the registry compares key and value names.
struct RegNameLess {
  using is_transparent = void;
  bool operator()(std::u16string_view a, std::u16string_view b) const;
};

using RegKeyValues = std::map<std::u16string, RegValue, RegNameLess>;
using RegKeys = std::map<std::u16string, RegKeyValues, RegNameLess>;

// "A\B\" and "A\B" name the same key.
std::u16string_view NormalKeyPath(std::u16string_view keyPath);

// One value to set: its key, its name and the value.
struct RegWrite {
  std::u16string keyPath;
  std::u16string name;
  RegValue value;
};

class CRegistryBackend {
 public:
  virtual ~CRegistryBackend() = default;
  // The value, or nullopt when the key or the value does not exist or cannot be read.
  virtual std::optional<RegValue> QueryValue(std::u16string_view keyPath, std::u16string_view name) = 0;
  // Creates the key when needed and sets the value; false when that is not possible.
  virtual bool SetValue(std::u16string_view keyPath, std::u16string_view name, const RegValue& value) = 0;
  // Sets every value that can be set, at once where the store can; false when one could not be set.
  virtual bool SetValues(const std::vector<RegWrite>& writes);
};

// The process's current store; the first use creates the file store of the user's configuration folder.
CRegistryBackend& CurrentRegistry();
// Makes store the current one and returns the previous (null when none had been made yet). A null store
// returns to the user's file store.
std::unique_ptr<CRegistryBackend> SetCurrentRegistry(std::unique_ptr<CRegistryBackend> store);
