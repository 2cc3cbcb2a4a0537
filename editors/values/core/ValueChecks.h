// The console's input rules for the single values that the editors ask for (names, words, sites, mail-server
// domains, ports, address ranges, subnets): what each value-input dialog accepts and what it hands back.
// Each check gives 0 when the value passes, else the string id of the box to show. Lengths count UTF-16
// characters. The editors keep and send these values as ANSI text, so a text that CP936 cannot hold is refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class ValueTextKind {
  kRuleName,       // 1..60, lower-cased; \ / < > TAB LF ? # * and the double quote refused
  kFileExtension,  // 1..10, lower-cased, given without its dot; \ / < > TAB LF ? CR # . * ! , refused
  kKeyWord,        // 1..60, lower-cased; \ / < > TAB LF ? CR # ( * ! refused
  kSite,           // 1..100, case kept, refused as a key word; a leading "www." is cut, 3..100 then
  kMailDomain,     // 3..30, lower-cased, must hold a "."; "/" refused (it separates the entries of a set)
};

// A text as typed into the dialog of kind: 0 with value set to what the editor keeps (A-Z lower-cased where
// the kind lower-cases, a site without its "www." prefix), else box 133 (146 for a mail domain).
uint32_t CheckValueText(ValueTextKind kind, std::u16string_view typed, std::u16string& value);

inline constexpr int32_t kMinPort = 1;
inline constexpr int32_t kMaxPort = 65535;

// A port as typed, read as the C library reads a number ("80abc" is 80, no digits are 0): 0 with the port when
// it is 1..65535, else box 148.
uint32_t CheckPort(std::u16string_view typed, int32_t& port);
// Both ends as CheckPort reads them; 148 also when the start lies above the end (equal ends are one port).
uint32_t CheckPortRange(std::u16string_view start, std::u16string_view end, int32_t& first, int32_t& last);

// Box 134 when the start, as a host-order number, lies above the end; equal ends are one address.
uint32_t CheckAddressRange(uint32_t startNetworkOrder, uint32_t endNetworkOrder);

// Box 147's question before an address is added, naming it as shown.
std::u16string AddAddressQuestion(std::u16string_view dotted);

// Whether the subnet dialog may close: the subnet is a dotted address other than 0.0.0.0.
bool IsSubnetAccepted(std::u16string_view subnetDotted);
