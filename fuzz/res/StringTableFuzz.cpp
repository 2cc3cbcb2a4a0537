// A language file of any shape: the table either takes every line of it or, on a malformed line, nothing at all.
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "res/StringTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::unordered_map<uint32_t, std::u16string> before = {{182, u"程序已经启动"}, {52960, u"关于"}};
  std::unordered_map<uint32_t, std::u16string> table = before;
  std::unordered_map<uint32_t, std::u16string> alone;
  const bool taken = CStringTable::Parse(text, table);
  if (CStringTable::Parse(text, alone) != taken) __builtin_trap();
  if (!taken && table != before) __builtin_trap();
  // Every text of the file is there, and the others kept theirs.
  for (const auto& [id, value] : alone) {
    if (table.at(id) != value) __builtin_trap();
  }
  for (const auto& [id, value] : before) {
    if (!alone.count(id) && table.at(id) != value) __builtin_trap();
  }
  return 0;
}
