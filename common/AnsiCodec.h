// Conversion between UTF-16 and the console's fixed ANSI code page (CP936/GBK), and UTF-8 helpers.
// Characters that CP936 cannot hold become '?'. Copies into fixed-width fields cut at a character boundary.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

std::string ToAnsi(std::u16string_view text);
std::u16string FromAnsi(std::string_view text);
// FromAnsi's text appended to out.
void AppendFromAnsi(std::string_view text, std::u16string& out);
// Whether CP936 holds the whole text, so that ToAnsi loses nothing of it.
bool FitsAnsi(std::u16string_view text);
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

// The longest prefix of ANSI text that fits in maxBytes bytes without splitting a double-byte character.
std::string_view AnsiPrefix(std::string_view text, size_t maxBytes);
// Copies text into a fixed field of width bytes: at most width - 1 bytes, cut at a character boundary,
// zero-filled to the end.
void CopyAnsiField(char* field, size_t width, std::string_view text);
