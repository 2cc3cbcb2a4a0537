#include "platform/FileRegistry.h"

#include <sys/stat.h>

#include <charconv>
#include <cstdio>
#include <filesystem>

#include "common/AnsiCodec.h"
#include "platform/AtomicFile.h"

namespace {

constexpr std::string_view kHeader = "; Lanwarden settings, in the form of a registry export\n";

bool HasLineBreakOrNul(std::u16string_view text) {
  return text.find_first_of(std::u16string_view(u"\r\n\0", 3)) != std::u16string_view::npos;
}

std::string Quoted(std::u16string_view text) {
  std::string out = "\"";
  for (char c : ToUtf8(text)) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + '"';
}

// The text of a REG_SZ value when the quoted form gives back the same bytes.
std::optional<std::u16string> PlainText(const RegValue& value) {
  auto text = TextOf(value);
  if (!text || StringValue(*text) != value || HasLineBreakOrNul(*text)) return std::nullopt;
  if (FromUtf8(ToUtf8(*text)) != *text) return std::nullopt;  // lone surrogates
  return text;
}

std::string FormatValue(const RegValue& value) {
  char buffer[32];
  if (const auto n = DwordOf(value)) {
    std::snprintf(buffer, sizeof buffer, "dword:%08x", *n);
    return buffer;
  }
  if (auto text = PlainText(value)) return Quoted(*text);
  std::string out = "hex";
  if (value.type != kRegBinary) {
    std::snprintf(buffer, sizeof buffer, "(%x)", value.type);
    out += buffer;
  }
  out += ':';
  for (size_t i = 0; i < value.data.size(); ++i) {
    std::snprintf(buffer, sizeof buffer, i == 0 ? "%02x" : ",%02x", value.data[i]);
    out += buffer;
  }
  return out;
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
      if (line.ends_with(']') && line.size() > 2) {
        const std::u16string path = FromUtf8(line.substr(1, line.size() - 2));
        current = &keys[std::u16string(NormalKeyPath(path))];
      }
      continue;
    }
    if (current == nullptr) continue;  // comments, blank lines and values outside any key
    auto name = TakeQuoted(line);
    line = Trimmed(line);
    if (!name || !line.starts_with('=')) continue;
    if (auto value = ParseValue(Trimmed(line.substr(1)))) (*current)[*name] = std::move(*value);
  }
  return keys;
}

std::string FormatRegistryText(const RegKeys& keys) {
  std::string out(kHeader);
  for (const auto& [path, values] : keys) {
    out += "\n[" + ToUtf8(path) + "]\n";
    for (const auto& [name, value] : values) out += Quoted(name) + '=' + FormatValue(value) + '\n';
  }
  return out;
}

std::optional<RegValue> CFileRegistry::QueryValue(std::u16string_view keyPath, std::u16string_view name) {
  std::lock_guard lock(m_mutex);
  const auto text = ReadWholeFile(m_path);
  if (!text) return std::nullopt;
  const RegKeys keys = ParseRegistryText(*text);
  const auto key = keys.find(NormalKeyPath(keyPath));
  if (key == keys.end()) return std::nullopt;
  const auto value = key->second.find(name);
  if (value == key->second.end()) return std::nullopt;
  return value->second;
}

bool CFileRegistry::SetValue(std::u16string_view keyPath, std::u16string_view name, const RegValue& value) {
  keyPath = NormalKeyPath(keyPath);
  // Names must survive the line-based text form.
  if (keyPath.empty() || HasLineBreakOrNul(keyPath) || HasLineBreakOrNul(name)) return false;
  if (keyPath.find(u']') != std::u16string_view::npos) return false;
  std::lock_guard lock(m_mutex);
  const auto text = ReadWholeFile(m_path);
  struct stat info {};
  // Present but unreadable: never replace it with a file that lost its other values.
  if (!text && stat(m_path.c_str(), &info) == 0) return false;
  RegKeys keys = text ? ParseRegistryText(*text) : RegKeys{};
  RegKeyValues& values = keys[std::u16string(keyPath)];
  if (const auto old = values.find(name); old != values.end() && old->second == value) return true;
  values[std::u16string(name)] = value;
  const std::filesystem::path folder = std::filesystem::path(m_path).parent_path();
  std::error_code error;
  if (!folder.empty() && std::filesystem::create_directories(folder, error)) {
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);  // private to the user
  }
  return WriteFileAtomically(m_path, FormatRegistryText(keys), 0600);
}
