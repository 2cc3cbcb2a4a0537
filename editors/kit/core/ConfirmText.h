// The questions the rule editors ask before they apply their page: string 181 followed by the checked groups
// or machines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The groups as "name(index) " in order; names are ANSI.
std::u16string GroupConfirmText(const std::vector<int32_t>& groups, const std::vector<std::string>& names);
// The dotted addresses, each followed by "," or, after every fifth, by "\r\n"; at most 152 of them, and then
// "  ..." when there are 152 or more.
std::u16string MachineConfirmText(const std::vector<uint32_t>& addresses);
