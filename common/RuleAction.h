// What the server does when a rule is broken or a filter word is found: the bits of a bandwidth slot's action
// byte and of a content-filter category's option byte. A log record's header flags say with the same bits what
// the server did with what it recorded.
#pragma once

#include <cstdint>

inline constexpr uint8_t kActionBlock = 1 << 0;
inline constexpr uint8_t kActionAlarm = 1 << 3;
