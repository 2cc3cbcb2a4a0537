// Port numbers that the environment overrides (the links' ports, the log transfer program's), so that tests and
// a second installation on the same machine can run beside the default ports.
#pragma once

#include <cstdint>
#include <optional>

// A port number from the environment variable, or none when it is unset or not a port.
std::optional<uint16_t> PortFromEnvironment(const char* variable);
