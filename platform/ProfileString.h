// Sets one key of an INI file as the platform's private-profile call does: the key's line is replaced in
// its section, or added to the section, or the section is added at the end; other lines stay as they are.
#pragma once

#include <string>
#include <string_view>

bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value);
