#include "platform/FileRegistry.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>

#include "common/AnsiCodec.h"
#include "common/AtomicFile.h"

namespace {

constexpr std::string_view kHeader = "; Lanwarden settings, in the form of a registry export\n";

bool HasLineBreakOrNul(std::u16string_view text) {
  return text.find_first_of(std::u16string_view(u"\r\n\0", 3)) != std::u16string_view::npos;
}

void AppendQuoted(std::u16string_view text, std::string& out) {
  out += '"';
  for (char c : ToUtf8(text)) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
}

// The text of a REG_SZ value when the quoted form gives back the same bytes: exactly one NUL, at the end,
// no line break and no lone surrogate.
std::optional<std::u16string> PlainText(const RegValue& value) {
  const std::vector<uint8_t>& d = value.data;
  const size_t units = d.size() / 2;
  if (value.type != kRegSz || d.size() % 2 != 0 || units == 0 || d[d.size() - 2] != 0 || d.back() != 0) {
    return std::nullopt;
  }
  std::u16string text(units - 1, u'\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = char16_t(d[2 * i] | d[2 * i + 1] << 8);
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == 0 || c == u'\r' || c == u'\n') return std::nullopt;
    const bool high = c >= 0xD800 && c <= 0xDBFF;
    const bool low = c >= 0xDC00 && c <= 0xDFFF;
    if (low) return std::nullopt;
    if (high) {
      if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return std::nullopt;
      ++i;
    }
  }
  return text;
}

void AppendValue(const RegValue& value, std::string& out) {
  char buffer[32];
  if (const auto n = DwordOf(value)) {
    std::snprintf(buffer, sizeof buffer, "dword:%08x", *n);
    out += buffer;
    return;
  }
  if (auto text = PlainText(value)) return AppendQuoted(*text, out);
  out += "hex";
  if (value.type != kRegBinary) {
    std::snprintf(buffer, sizeof buffer, "(%x)", value.type);
    out += buffer;
  }
  out += ':';
  for (size_t i = 0; i < value.data.size(); ++i) {
    std::snprintf(buffer, sizeof buffer, i == 0 ? "%02x" : ",%02x", value.data[i]);
    out += buffer;
  }
}

// Reads a quoted text at the front of line and removes it from line.
std::optional<std::u16string> TakeQuoted(std::string_view& line) {
  if (line.empty() || line.front() != '"') return std::nullopt;
  std::string text;
  for (size_t i = 1; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') {
      line.remove_prefix(i + 1);
      return FromUtf8(text);
    }
    if (c == '\\') {
      if (++i == line.size()) break;
      c = line[i];
    }
    text += c;
  }
  return std::nullopt;
}

std::optional<uint32_t> TakeHex(std::string_view text, size_t maxDigits) {
  uint32_t value = 0;
  if (text.empty() || text.size() > maxDigits) return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

std::optional<RegValue> ParseValue(std::string_view text) {
  if (text.starts_with('"')) {
    auto quoted = TakeQuoted(text);
    if (!quoted || !Trimmed(text).empty()) return std::nullopt;
    return StringValue(*quoted);
  }
  if (text.starts_with("dword:")) {
    const auto n = TakeHex(text.substr(6), 8);
    if (!n) return std::nullopt;
    return DwordValue(*n);
  }
  if (!text.starts_with("hex")) return std::nullopt;
  text.remove_prefix(3);
  RegValue value{kRegBinary, {}};
  if (text.starts_with('(')) {
    const size_t close = text.find(')');
    const auto type = close == std::string_view::npos ? std::nullopt : TakeHex(text.substr(1, close - 1), 8);
    if (!type) return std::nullopt;
    value.type = *type;
    text.remove_prefix(close + 1);
  }
  if (!text.starts_with(':')) return std::nullopt;
  text.remove_prefix(1);
  while (!Trimmed(text).empty()) {
    const size_t comma = text.find(',');
    const auto byte = TakeHex(Trimmed(text.substr(0, comma)), 2);
    if (!byte) return std::nullopt;
    value.data.push_back(uint8_t(*byte));
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return value;
}

}  // namespace

RegKeys ParseRegistryText(std::string_view text) {
  RegKeys keys;
  RegKeyValues* current = nullptr;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = Trimmed(line);
    if (line.starts_with('[')) {
      current = nullptr;
      // A path of backslashes alone names no key, as SetValue refuses it.
      const std::u16string path = line.ends_with(']') ? FromUtf8(line.substr(1, line.size() - 2)) : u"";
      if (!NormalKeyPath(path).empty()) current = &keys[std::u16string(NormalKeyPath(path))];
      continue;
    }
    if (current == nullptr) continue;  // comments, blank lines and values outside any key
    auto name = TakeQuoted(line);
    line = Trimmed(line);
    if (!name || !line.starts_with('=')) continue;
    auto value = ParseValue(Trimmed(line.substr(1)));
    if (!value) continue;
    // A file this store wrote lists every key's names in order, so each goes at the end.
    current->emplace_hint(current->end(), std::move(*name), RegValue{})->second = std::move(*value);
  }
  return keys;
}

std::string FormatRegistryText(const RegKeys& keys) {
  std::string out(kHeader);
  for (const auto& [path, values] : keys) {
    out += "\n[" + ToUtf8(path) + "]\n";
    for (const auto& [name, value] : values) {
      AppendQuoted(name, out);
      out += '=';
      AppendValue(value, out);
      out += '\n';
    }
  }
  return out;
}

bool CFileRegistry::Stamp::operator==(const Stamp& other) const {
  const auto same = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
  return device == other.device && inode == other.inode && size == other.size && same(modified, other.modified) &&
         same(changed, other.changed);
}

CFileRegistry::Stamp CFileRegistry::StampOf(const struct stat& info) {
  return {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

size_t CFileRegistry::FileReads() const {
  std::lock_guard lock(m_mutex);
  return m_reads;
}

bool CFileRegistry::Refresh() {
  struct stat info {};
  if (stat(m_path.c_str(), &info) != 0 && errno == ENOENT) {
    if (!m_missing) m_keys.clear();
    m_missing = true;
    m_stamp.reset();
    return true;
  }
  m_missing = false;
  if (m_stamp && *m_stamp == StampOf(info)) return true;
  // The status of the file actually read, so that a change after the stat above is seen next time.
  const auto text = ReadWholeFile(m_path, &info);
  ++m_reads;
  if (!text) {
    m_keys.clear();
    m_stamp.reset();
    return false;
  }
  m_keys = ParseRegistryText(*text);
  m_stamp = StampOf(info);
  return true;
}

std::optional<RegValue> CFileRegistry::QueryValue(std::u16string_view keyPath, std::u16string_view name) {
  std::lock_guard lock(m_mutex);
  if (!Refresh()) return std::nullopt;
  const auto key = m_keys.find(NormalKeyPath(keyPath));
  if (key == m_keys.end()) return std::nullopt;
  const auto value = key->second.find(name);
  if (value == key->second.end()) return std::nullopt;
  return value->second;
}

bool CFileRegistry::SetValue(std::u16string_view keyPath, std::u16string_view name, const RegValue& value) {
  return SetValues({RegWrite{std::u16string(keyPath), std::u16string(name), value}});
}

bool CFileRegistry::SetValues(const std::vector<RegWrite>& writes) {
  std::lock_guard lock(m_mutex);
  // Present but unreadable: never replace it with a file that lost its other values.
  if (!Refresh()) return false;
  bool ok = true;
  bool changed = false;
  for (const RegWrite& write : writes) {
    const std::u16string_view keyPath = NormalKeyPath(write.keyPath);
    // Names must survive the line-based text form.
    if (keyPath.empty() || HasLineBreakOrNul(keyPath) || HasLineBreakOrNul(write.name) ||
        keyPath.find(u']') != std::u16string_view::npos) {
      ok = false;
      continue;
    }
    RegKeyValues& values = m_keys[std::u16string(keyPath)];
    const auto [stored, added] = values.try_emplace(write.name, write.value);
    if (!added && stored->second == write.value) continue;
    stored->second = write.value;
    changed = true;
  }
  if (!changed) return ok;
  const std::filesystem::path folder = std::filesystem::path(m_path).parent_path();
  std::error_code error;
  if (!folder.empty() && std::filesystem::create_directories(folder, error)) {
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);  // private to the user
  }
  struct stat info {};
  if (!WriteFileAtomically(m_path, FormatRegistryText(m_keys), 0600) || stat(m_path.c_str(), &info) != 0) {
    // What is held may be ahead of the file: take the file as it is at the next call.
    m_stamp.reset();
    m_missing = false;
    return false;
  }
  // What was written needs no reading.
  m_missing = false;
  m_stamp = StampOf(info);
  return ok;
}
