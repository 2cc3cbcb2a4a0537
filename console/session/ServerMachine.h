// Whether the console runs on the server's machine: the server's address (dotted IPv4) lies in 127.0.0.0/8 or
// is one of this machine's own addresses. The log queries then read the server's log folder directly.
#pragma once

#include <string_view>

bool IsOwnMachineAddress(std::u16string_view dotted);
