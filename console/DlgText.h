// A string-table text as the dialogs' widgets take it.
#pragma once

#include <QString>
#include <cstdint>

#include "res/StringTable.h"

inline QString DlgText(uint32_t id) { return QString::fromStdU16String(LoadStr(id)); }
