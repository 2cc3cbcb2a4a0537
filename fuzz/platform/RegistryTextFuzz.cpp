// The settings file's text of any shape: what the parser reads, written out and read again, gives the same keys
// and values, so a value never changes or goes astray on the way through the file.
#include <cstdint>
#include <string_view>

#include "platform/FileRegistry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const RegKeys keys = ParseRegistryText(std::string_view(reinterpret_cast<const char*>(data), size));
  if (ParseRegistryText(FormatRegistryText(keys)) != keys) __builtin_trap();
  return 0;
}
