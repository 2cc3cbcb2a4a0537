// MD5 digests (RFC 1321) as 32 lower-case hexadecimal characters: the stand-in for console-user passwords and
// the login's time digest.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The digest of the bytes of text (no terminating NUL).
std::string Md5String(std::string_view text);
std::string Md5Buffer(const void* data, size_t length);
