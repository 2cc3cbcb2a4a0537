// The machine tree's texts that need no window: the root text, the pop-up information of an item, the text
// export.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CRule;

// "所有机器(机器数:<machines>,当日总流量:<traffic as G, M, K>)" from strings 228 and 117.
std::u16string MachineRootText(int64_t machines, uint64_t trafficBytes);

// String 227 with the hint, the name and the rule set's day traffic, online time and rate.
std::u16string MachineTipText(std::u16string_view hint, std::u16string_view name, const CRule* figures);

// The whole tree as the text export writes it.
struct TreeOutline {
  std::u16string root;
  // Each group's label and its machines' labels, in tree order.
  std::vector<std::pair<std::u16string, std::vector<std::u16string>>> groups;
};
// ANSI lines ended by "\r\n": the root, then each group indented by two blanks followed by its machines
// indented by four.
std::string TreeExportText(const TreeOutline& outline);
