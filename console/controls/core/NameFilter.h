// The file dialogs' filters: the string table keeps them in the "name|patterns|...||" form, Qt's dialogs take
// "name (patterns)" entries.
#pragma once

#include <string>
#include <string_view>

// A string-table filter ("分组 文件|*.txt||") as a Qt name filter ("分组 文件 (*.txt)"), entries joined by ";;".
std::u16string QtNameFilter(std::u16string_view mfcFilter);
