#include "common/TextHelpers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/AnsiCodec.h"
#include "common/AtomicFile.h"
#include "common/RegularFile.h"

namespace {

template <typename Number>
void AppendNumber(std::string& text, Number value, char separator) {
  if (!text.empty()) text += separator;
  text += std::to_string(value);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// One group of a separated MAC text, read as the C library's hexadecimal conversion reads it (white space,
// a sign and "0x" accepted, reading stops at the first other character); the low byte is kept.
// False when the group holds no hexadecimal digit.
bool ReadHexGroup(std::string_view group, uint8_t& byte) {
  size_t i = 0;
  while (i < group.size() && IsCSpace(group[i])) ++i;
  bool negative = false;
  if (i < group.size() && (group[i] == '+' || group[i] == '-')) negative = group[i++] == '-';
  if (i + 2 < group.size() && group[i] == '0' && (group[i + 1] | 0x20) == 'x' && HexDigit(group[i + 2]) >= 0) {
    i += 2;
  }
  uint64_t value = 0;
  bool overflow = false, any = false;
  for (; i < group.size() && HexDigit(group[i]) >= 0; ++i) {
    any = true;
    if (value >> 60) overflow = true;
    value = (value << 4) | static_cast<uint64_t>(HexDigit(group[i]));
  }
  if (overflow)
    value = ~uint64_t{0};
  else if (negative)
    value = ~value + 1;
  byte = static_cast<uint8_t>(value);
  return any;
}

// Address texts are written a byte at a time from tables: live records bring several each.
constexpr size_t kMacTextLength = 17;
constexpr size_t kIpTextMax = 15;

// "XX:XX:XX:XX:XX:XX", upper-case hex.
template <typename Char>
void MacChars(const uint8_t mac[6], Char* out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int k = 0; k < 6; ++k) {
    if (k > 0) *out++ = ':';
    *out++ = static_cast<Char>(kHex[mac[k] >> 4]);
    *out++ = static_cast<Char>(kHex[mac[k] & 0x0F]);
  }
}

// The decimal texts of 0 to 255.
struct ByteDecimals {
  constexpr ByteDecimals() {
    for (int v = 0; v < 256; ++v) {
      int n = 0;
      if (v >= 100) digits[v][n++] = static_cast<char>('0' + v / 100);
      if (v >= 10) digits[v][n++] = static_cast<char>('0' + v / 10 % 10);
      digits[v][n++] = static_cast<char>('0' + v % 10);
      length[v] = static_cast<uint8_t>(n);
    }
  }
  char digits[256][3] = {};
  uint8_t length[256] = {};
};
constexpr ByteDecimals kByteDecimals;

// The dotted quad; returns its length.
template <typename Char>
size_t IpChars(uint32_t addressNetworkOrder, Char* out) {
  uint8_t octets[4];
  std::memcpy(octets, &addressNetworkOrder, 4);  // network order: the first octet first in memory
  Char* at = out;
  for (int k = 0; k < 4; ++k) {
    if (k > 0) *at++ = '.';
    for (int d = 0; d < kByteDecimals.length[octets[k]]; ++d)
      *at++ = static_cast<Char>(kByteDecimals.digits[octets[k]][d]);
  }
  return static_cast<size_t>(at - out);
}

std::string FormatMac(const uint8_t mac[6]) {
  char buffer[kMacTextLength];
  MacChars(mac, buffer);
  return std::string(buffer, kMacTextLength);
}

std::u16string Widen(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

template <typename Char>
bool ReadMac17(uint8_t mac[6], std::basic_string_view<Char> text) {
  if (text.size() != 17) return false;
  uint8_t bytes[6];
  for (int k = 0; k < 6; ++k) {
    const Char high = text[k * 3], low = text[k * 3 + 1];
    if (high > 0x7F || low > 0x7F) return false;
    const int h = HexDigit(static_cast<char>(high)), l = HexDigit(static_cast<char>(low));
    if (h < 0 || l < 0) return false;
    bytes[k] = static_cast<uint8_t>(h * 16 + l);
  }
  std::memcpy(mac, bytes, 6);
  return true;
}

bool IsFormatFlag(char16_t c) { return c == u' ' || c == u'-' || c == u'+' || c == u'0' || c == u'#'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

int32_t LeadingNumber(std::u16string_view text) {
  size_t at = 0;
  while (at < text.size() && (text[at] == u' ' || text[at] == u'\t')) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) negative = text[at++] == u'-';
  int64_t value = 0;
  while (at < text.size() && IsDigit(text[at]) && value <= INT32_MAX) value = value * 10 + (text[at++] - u'0');
  if (value > INT32_MAX) value = INT32_MAX;
  return static_cast<int32_t>(negative ? -value : value);
}

std::u16string FormatText(std::u16string_view format, std::initializer_list<std::u16string_view> args) {
  std::u16string out;
  auto next = args.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != u'%') {
      out += format[i];
      continue;
    }
    size_t j = i + 1;
    if (j < format.size() && format[j] == u'%') {
      out += u'%';
      i = j;
      continue;
    }
    while (j < format.size() && IsFormatFlag(format[j])) ++j;
    while (j < format.size() && IsDigit(format[j])) ++j;
    if (j < format.size() && (format[j] == u's' || format[j] == u'd' || format[j] == u'u')) {
      if (next != args.end()) out += *next++;
      i = j;
    } else {
      out += format[i];  // not a conversion: kept as it stands
    }
  }
  return out;
}

void AppendInt(std::string& text, int32_t value, char separator) { AppendNumber(text, value, separator); }
void AppendLong(std::string& text, long value, char separator) { AppendNumber(text, value, separator); }
void AppendInt64(std::string& text, int64_t value, char separator) { AppendNumber(text, value, separator); }
void AppendByte(std::string& text, uint8_t value, char separator) {
  AppendNumber(text, static_cast<unsigned>(value), separator);
}

void AppendIp(std::string& text, uint32_t addressNetworkOrder, char separator) {
  if (!text.empty()) text += separator;
  text += IpToString(addressNetworkOrder);
}

void AppendMac(std::string& text, const uint8_t mac[6], char separator) {
  if (!text.empty()) text += separator;
  text += FormatMac(mac);
}

void AppendCStr(std::string& text, std::string_view value, char separator) {
  if (!text.empty()) {
    text += separator;
    text += value;
  } else if (!value.empty()) {
    text = value;
  } else {
    text = separator;  // keeps an empty first value visible; SplitFields skips it again
  }
}

void AppendString(std::string& text, std::string_view value, char separator) { AppendCStr(text, value, separator); }

void SplitFields(std::string_view text, std::vector<std::string>& list, char separator) {
  if (text.empty()) return;
  size_t start = text.front() == separator ? 1 : 0;
  for (;;) {
    const size_t next = text.find(separator, start);
    if (next == std::string_view::npos) {
      list.emplace_back(text.substr(start));
      return;
    }
    list.emplace_back(text.substr(start, next - start));
    start = next + 1;
  }
}

size_t WideToAnsi(std::string& out, std::u16string_view text) {
  out = ToAnsi(text);
  return out.size();
}

bool MacToString(const uint8_t mac[6], std::u16string& out) {
  char16_t buffer[kMacTextLength];
  MacChars(mac, buffer);
  out.assign(buffer, kMacTextLength);
  return true;
}

void MacToStdString(const uint8_t mac[6], std::string& out) { out = FormatMac(mac); }

bool StringToMac(uint8_t mac[6], std::string_view text) { return ReadMac17(mac, text); }
bool StringToMac(uint8_t mac[6], std::u16string_view text) { return ReadMac17(mac, text); }

bool ParseMacSep(uint8_t mac[6], std::string_view text, char separator) {
  std::memset(mac, 0, 6);
  size_t groups = 0;
  bool allHex = true;
  size_t start = 0;
  for (;;) {
    const size_t next = text.find(separator, start);
    const std::string_view group =
        text.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start);
    if (groups < 6) {
      allHex = ReadHexGroup(group, mac[groups]) && allHex;
    }
    ++groups;
    if (next == std::string_view::npos) break;
    start = next + 1;
  }
  return groups == 6 && allHex;
}

void MacToKey(const uint8_t mac[6], uint64_t& key) { key = MacToKey(mac); }

uint64_t MacToKey(const uint8_t mac[6]) {
  uint64_t key = 0;
  for (int i = 5; i >= 0; --i) key = (key << 8) | mac[i];
  return key;
}

void KeyToMac(uint64_t key, uint8_t mac[6]) {
  for (int i = 0; i < 6; ++i) mac[i] = static_cast<uint8_t>(key >> (8 * i));
}

bool IsMacZero(const uint8_t mac[6]) {
  for (int i = 0; i < 6; ++i) {
    if (mac[i] != 0) return false;
  }
  return true;
}

uint64_t AccountNameToKey(std::u16string_view name) {
  // The key is the raw first eight bytes, even when that splits a double-byte character: the server keys
  // accounts the same way.
  const std::string ansi = ToAnsi(name);
  uint64_t key = 0;
  for (size_t i = 0; i < ansi.size() && i < 8; ++i) key |= uint64_t{static_cast<uint8_t>(ansi[i])} << (8 * i);
  return key;
}

void AccountKeyToName(uint64_t key, std::u16string& out) {
  std::string ansi;
  for (int i = 0; i < 8; ++i) {
    const char c = static_cast<char>(key >> (8 * i));
    if (c == '\0') break;
    ansi += c;
  }
  out = FromAnsi(ansi);
}

void FormatByteSize(uint64_t bytes, std::u16string& out) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%llu G:% dM:%d K", static_cast<unsigned long long>(bytes >> 30),
                static_cast<int>(bytes % (uint64_t{1} << 30) >> 20),
                static_cast<int>(bytes % (uint64_t{1} << 20) >> 10));
  out = Widen(buffer);
}

void FormatDuration(uint64_t milliseconds, std::u16string& out) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%llu\xE5\xB0\x8F\xE6\x97\xB6:%02u\xE5\x88\x86\xE9\x92\x9F:%02u\xE7\xA7\x92",
                static_cast<unsigned long long>(milliseconds / 1000 / 3600),
                static_cast<unsigned>(milliseconds % 3600000 / 1000 / 60),
                static_cast<unsigned>(milliseconds % 60000 / 1000));
  out = FromUtf8(buffer);  // "%d小时:%02d分钟:%02d秒"
}

void FormatRate(uint64_t bytes, uint64_t milliseconds, std::u16string& out) {
  uint64_t seconds = milliseconds / 1000;
  if (seconds == 0) seconds = 1;
  const uint64_t rate = bytes / seconds;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%llu(B/s),%llu(KB/s)", static_cast<unsigned long long>(rate),
                static_cast<unsigned long long>(rate / 1024));
  out = Widen(buffer);
}

std::optional<size_t> FindNoCase(const char* text, size_t length, std::string_view needle) {
  if (text == nullptr) return std::nullopt;
  const size_t size = strnlen(text, length);
  if (needle.size() > size) return std::nullopt;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  for (size_t i = 0; i + needle.size() <= size; ++i) {
    size_t k = 0;
    while (k < needle.size() && lower(text[i + k]) == lower(needle[k])) ++k;
    if (k == needle.size()) return i;
  }
  return std::nullopt;
}

std::optional<size_t> FindAnsiNoCase(std::string_view text, std::string_view needle) {
  // CP936: a lead byte 0x81-0xFE starts a double-byte character.
  auto length = [](std::string_view s, size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    return c >= 0x81 && c <= 0xFE && i + 1 < s.size() ? 2 : 1;
  };
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  for (size_t i = 0; i + needle.size() <= text.size(); i += length(text, i)) {
    size_t k = 0;
    while (k < needle.size()) {
      const int size = length(needle, k);
      if (length(text, i + k) != size) break;
      if (size == 1 ? lower(text[i + k]) != lower(needle[k]) : text.compare(i + k, 2, needle.substr(k, 2)) != 0) break;
      k += size;
    }
    if (k == needle.size()) return i;
  }
  return std::nullopt;
}

bool CreateDirectoryTree(const std::string& path) {
  std::error_code error;
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    std::filesystem::create_directory(path.substr(0, slash), error);
  }
  return std::filesystem::create_directory(path, error);
}

namespace {

// Copies the file open at in onto to, with the source's permission bits: written under a new name beside it
// and renamed over it, so that a copy that fails (a full disk) leaves the earlier file whole, and whatever stood
// at to (a FIFO, a link, the source itself) is replaced, never opened. Not flushed file by file: a folder of logs
// holds many, and a failed write or close is seen all the same.
bool CopyOpenFile(const CFd& in, const std::filesystem::path& to) {
  struct stat source {};
  if (::fstat(in.Get(), &source) != 0) return false;
  const auto copy = [&in](int out) {
    std::vector<char> buffer(256 * 1024);
    for (;;) {
      const ssize_t got = ::read(in.Get(), buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return got == 0;
      if (!WriteFully(out, buffer.data(), static_cast<size_t>(got))) return false;
    }
  };
  return WriteFileAtomically(to.string(), copy, source.st_mode & 07777, false);
}

// root is the destination of the outermost call: a destination inside the source would otherwise be
// copied into itself without end. False when a folder or a file could not be read, made or copied, or is no
// plain file or folder; each such entry goes into missed, relative to the outermost source.
bool CopyTree(const std::filesystem::path& source, const std::filesystem::path& destination,
              const std::filesystem::path& root, const std::filesystem::path& relative,
              std::vector<std::string>* missed, const std::atomic<bool>* stop, const CopySourceOpener& open) {
  namespace fs = std::filesystem;
  // The destination itself needs no name: the caller knows it.
  auto miss = [missed](const fs::path& entry) {
    if (missed && !entry.empty()) missed->push_back(entry.string());
    return false;
  };
  std::error_code error;
  CreateDirectoryTree(destination.string());
  if (!fs::is_directory(destination, error)) return miss(relative);
  fs::directory_iterator it(source, error);
  if (error) return miss(relative);
  bool whole = true;
  for (fs::directory_iterator end; it != end; it.increment(error)) {
    if (error) return miss(relative);
    if (stop && stop->load()) return false;
    const fs::path& from = it->path();
    const fs::path name = relative / from.filename();
    std::error_code entryError;
    const fs::file_status status = it->symlink_status(entryError);
    if (entryError) {
      whole = miss(name);
    } else if (fs::is_directory(status)) {
      if (!fs::equivalent(from, root, entryError))
        whole = CopyTree(from, destination / from.filename(), root, name, missed, stop, open) && whole;
    } else if (!fs::is_regular_file(status)) {
      whole = miss(name);
    } else {
      // Opened as a regular file only, checked on its handle: what was listed may have been swapped since.
      const CFd in = open ? open(from) : OpenRegularFile(from);
      if (!in || !CopyOpenFile(in, destination / from.filename())) whole = miss(name);
    }
  }
  return whole;
}

}  // namespace

bool CopyDirectoryTree(const std::string& source, const std::string& destination, std::vector<std::string>* missed,
                       const std::atomic<bool>* stop, const CopySourceOpener& open) {
  return CopyTree(source, destination, destination, {}, missed, stop, open);
}

std::string IpToString(uint32_t addressNetworkOrder) {
  char buffer[kIpTextMax];
  return std::string(buffer, IpChars(addressNetworkOrder, buffer));
}

std::u16string IpToWide(uint32_t addressNetworkOrder) {
  std::u16string out;
  IpToWide(addressNetworkOrder, out);
  return out;
}

void IpToWide(uint32_t addressNetworkOrder, std::u16string& out) {
  char16_t buffer[kIpTextMax];
  out.assign(buffer, IpChars(addressNetworkOrder, buffer));
}

std::optional<uint32_t> ParseIp(std::string_view text) {
  if (text.empty() || text.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string terminated(text);
  in_addr address{};
  if (inet_aton(terminated.c_str(), &address) == 0) return std::nullopt;
  return address.s_addr;
}

uint32_t RangeEndOf(uint32_t startNetworkOrder) { return htonl((ntohl(startNetworkOrder) & 0xFFFFFF00u) | 0xFF); }
