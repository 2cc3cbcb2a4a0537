// The user's interface language as the platform's language identifier (1033 en-US, 2052 zh-CN, ...),
// taken from the locale settings of the environment.
#pragma once

#include <cstdint>
#include <string_view>

// The identifier of a POSIX locale name such as "zh_TW.UTF-8"; 0 for languages without one here.
uint16_t LanguageIdOfLocale(std::string_view locale);
// The identifier of the first of LC_ALL, LC_MESSAGES and LANG that is set.
uint16_t UserDefaultUiLanguage();
