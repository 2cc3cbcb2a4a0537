// Splits arbitrary bytes as the driver's adapter-name list and checks what is taken.
#include <cstdint>
#include <cstdlib>

#include "capture/NameList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto names = ParseAdapterNames(data, size);
  if (names.size() > kCapMaxAdapters) std::abort();
  for (const auto& name : names) {
    if (name.empty() || name.size() > kCapMaxNameUnits || name.find(u'\0') != std::u16string::npos) std::abort();
  }
  return 0;
}
