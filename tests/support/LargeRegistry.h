// A settings file grown large by other programs' values, for the tests and the benchmark of reading it.
#pragma once

#include <string>

#include "common/AnsiCodec.h"
#include "platform/FileRegistry.h"

// Adds lines of about 100 bytes, values of other programs under keys beside the console's, until they make
// up bytes of the file's text.
inline void AddOtherProgramsValues(RegKeys& keys, size_t bytes) {
  const RegValue value = StringValue(std::u16string(80, u'v'));
  for (size_t i = 0, text = 0; text < bytes; ++i) {
    const std::string key = "HKEY_LOCAL_MACHINE\\Software\\Other\\Program" + std::to_string(i % 16);
    const std::string name = "Value" + std::to_string(i);
    keys[FromUtf8(key)][FromUtf8(name)] = value;
    text += name.size() + 80 + 6;  // "name"="text" and the line break
  }
}
