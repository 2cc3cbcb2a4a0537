// Field texts, MAC-address and account-key forms, display formats and folder helpers shared by the whole
// console. Narrow text (std::string) is in the ANSI code page (CP936); wide text (std::u16string) is UTF-16.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Fd.h"

using MacAddress = uint8_t[6];

// '/'-separated (or other) field texts.
void AppendInt(std::string& text, int32_t value, char separator = '/');
void AppendLong(std::string& text, long value, char separator = '/');
void AppendInt64(std::string& text, int64_t value, char separator = '/');
void AppendByte(std::string& text, uint8_t value, char separator = '/');
void AppendIp(std::string& text, uint32_t addressNetworkOrder, char separator = '/');
void AppendMac(std::string& text, const uint8_t mac[6], char separator = '/');
void AppendCStr(std::string& text, std::string_view value, char separator = '/');
void AppendString(std::string& text, std::string_view value, char separator = '/');
void SplitFields(std::string_view text, std::vector<std::string>& list, char separator = '/');

// The leading decimal number of a text as the C library reads it (blanks, a sign, digits): 0 when it starts
// with none; a number beyond the 32-bit range reads as INT32_MAX (or its negative), never
// wrapped round to a small one.
int32_t LeadingNumber(std::u16string_view text);

// Replaces each conversion of format ("%s", "%d", "% d", "%02d" ...) in turn with the next argument, which the
// caller has already formatted; "%%" gives "%". Conversions beyond the arguments stay empty, so a language
// file with a wrong count of markers cannot read past them.
std::u16string FormatText(std::u16string_view format, std::initializer_list<std::u16string_view> args);

// Wide to ANSI text; returns the byte count. An empty text clears out and returns 0.
size_t WideToAnsi(std::string& out, std::u16string_view text);

// MAC addresses.
bool MacToString(const uint8_t mac[6], std::u16string& out);
void MacToStdString(const uint8_t mac[6], std::string& out);
// Reads "XX:XX:XX:XX:XX:XX" (17 characters, any case). Fails, leaving mac unchanged, otherwise.
bool StringToMac(uint8_t mac[6], std::string_view text);
bool StringToMac(uint8_t mac[6], std::u16string_view text);
bool ParseMacSep(uint8_t mac[6], std::string_view text, char separator);
void MacToKey(const uint8_t mac[6], uint64_t& key);
uint64_t MacToKey(const uint8_t mac[6]);
void KeyToMac(uint64_t key, uint8_t mac[6]);
bool IsMacZero(const uint8_t mac[6]);

// Internet-account keys: the first 8 ANSI bytes of the name.
uint64_t AccountNameToKey(std::u16string_view name);
void AccountKeyToName(uint64_t key, std::u16string& out);

// Display formats of the statistics windows and the system settings dialog.
void FormatByteSize(uint64_t bytes, std::u16string& out);
void FormatDuration(uint64_t milliseconds, std::u16string& out);
void FormatRate(uint64_t bytes, uint64_t milliseconds, std::u16string& out);

// Position of needle in the first length bytes of text (ASCII case ignored, ends at a zero byte).
std::optional<size_t> FindNoCase(const char* text, size_t length, std::string_view needle);
// Position of needle in text, compared by characters of the ANSI code page with ASCII case ignored, so that no
// double-byte character is matched by half.
std::optional<size_t> FindAnsiNoCase(std::string_view text, std::string_view needle);

// Folders. Paths use '/' on this platform.
bool CreateDirectoryTree(const std::string& path);
// Opens a file that a tree copy reads: a read-only descriptor of a regular file, or none.
using CopySourceOpener = std::function<CFd(const std::filesystem::path& path)>;
// Copies every file and folder of source into destination, replacing files of the same name; a destination
// inside source is left out. True when every file was copied: links and special files are not copied, and
// count as not copied like a file that could not be read or written. missed receives the paths, relative to
// source, of what was not copied (a folder that could not be read or made stands for its content). A copy whose
// stop is set ends before its next entry, as not whole. Files are read through open, OpenRegularFile when none
// is given, so that none is opened in a way that waits (a FIFO put in a file's place after the listing). Each file
// is written under a new name and renamed over its target: a file that cannot be copied leaves the earlier one
// whole, and what stood at the target (a FIFO, a link, the source itself) is replaced, never written through.
bool CopyDirectoryTree(const std::string& source, const std::string& destination,
                       std::vector<std::string>* missed = nullptr, const std::atomic<bool>* stop = nullptr,
                       const CopySourceOpener& open = {});

// Dotted IPv4 forms of addresses kept in network byte order.
std::string IpToString(uint32_t addressNetworkOrder);
std::u16string IpToWide(uint32_t addressNetworkOrder);
// The same text into out, which keeps its storage.
void IpToWide(uint32_t addressNetworkOrder, std::u16string& out);
// The platform's dotted-quad conversion: text that is not an address gives nullopt.
std::optional<uint32_t> ParseIp(std::string_view text);
// The end that follows a range start: the start's first three octets and 255 (network byte order).
uint32_t RangeEndOf(uint32_t startNetworkOrder);
