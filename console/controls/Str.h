// A string-table text as a Qt string: what every window of the console shows.
#pragma once

#include <QString>
#include <cstdint>

#include "res/StringTable.h"

inline QString Str(uint32_t id) { return QString::fromStdU16String(LoadStr(id)); }
