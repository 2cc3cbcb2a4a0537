// Splits the capture driver's adapter-name list: UTF-16 names, each ended by one NUL, a second NUL ending the list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kCapMaxAdapters = 20;
constexpr size_t kCapMaxNameUnits = 255;

// Every non-empty NUL-ended name is taken, cut to kCapMaxNameUnits code units, up to maxNames names. The list ends
// at an empty name (a double NUL) or at the end of the bytes; a name that the bytes end inside is not taken.
std::vector<std::u16string> ParseAdapterNames(const uint8_t* bytes, size_t length, size_t maxNames = kCapMaxAdapters);
