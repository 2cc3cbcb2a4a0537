/*
 * Accepts an environment variable only when its whole text is a decimal number from 1 to 65535.
 */
#include "console/session/core/EnvironmentPort.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <system_error>

std::optional<uint16_t> PortFromEnvironment(const char* variable) {
  const char* text = std::getenv(variable);
  if (!text) return std::nullopt;
  const char* end = text + std::strlen(text);
  unsigned port = 0;
  const auto [last, error] = std::from_chars(text, end, port);
  // The end test refuses trailing text: "80a" parses as 80 but stops before the "a".
  if (error != std::errc() || last != end || port == 0 || port > 65535) return std::nullopt;
  return static_cast<uint16_t>(port);
}
