/*
 * Maps a locale name to a language number through a short table searched from the top.
 * "zh_TW.UTF-8" is cut to "zh_TW" and gives 1028, while a zh territory without an entry of its own
 * falls through to "zh" and 2052.
 */
#include "platform/UiLanguage.h"

#include <cstdlib>

namespace {

struct LocaleId {
  std::string_view prefix;  // language, or language_TERRITORY
  uint16_t id;
};

// The most specific entry comes first.
constexpr LocaleId kLocales[] = {
    {"zh_TW", 1028}, {"zh_HK", 3076}, {"zh_MO", 5124}, {"zh_SG", 4100}, {"zh_CN", 2052},
    {"zh", 2052},    {"ja", 1041},    {"ko", 1042},    {"en", 1033},
};

}  // namespace

uint16_t LanguageIdOfLocale(std::string_view locale) {
  locale = locale.substr(0, locale.find_first_of(".@"));  // drop the code set and the modifier
  for (const auto& [prefix, id] : kLocales) {
    if (locale == prefix ||
        (prefix.size() == 2 && locale.starts_with(prefix) && locale.size() > 2 && locale[2] == '_')) {
      return id;
    }
  }
  return 0;
}

uint16_t UserDefaultUiLanguage() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    // The first non-empty variable decides, even when the result is 0: LC_ALL=C hides LANG=zh_CN.
    if (value != nullptr && value[0] != '\0') return LanguageIdOfLocale(value);
  }
  return 0;
}
