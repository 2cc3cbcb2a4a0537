/*
 * Turns lines of id, tab and text into the table that LoadStr reads. Parse splits the lines,
 * Unescape resolves the escapes on the raw bytes and Utf16FromUtf8 decodes the result. Reset loads
 * the built-in tables, and Merge lays further texts over them through the same Parse.
 */
#include "res/StringTable.h"

#include <charconv>

// Generated from res/strings/*.txt.
extern const char* const kBuiltInStringTables[];
extern const size_t kBuiltInStringTableCount;

namespace {

// The tables are UTF-8; the console's texts are UTF-16. An ill-formed sequence gives U+FFFD and is skipped up to
// the next byte that may start a character, so a language file saved in another code page still loads.
std::u16string Utf16FromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i++]);
    // A length of 0 marks bytes that cannot start a character: 0x80 to 0xC1, and 0xF5 upward.
    const int length = lead < 0x80 ? 1 : lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    // The shifted 0x7F masks off the length bits: E4 B8 AD starts as 4, becomes 0x138 and ends as
    // 0x4E2D.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    int taken = 1;
    for (; taken < length && i < text.size(); ++taken, ++i) {
      const auto next = static_cast<unsigned char>(text[i]);
      // The offending byte is not consumed, so the next round reads it as a possible lead byte.
      if ((next & 0xC0) != 0x80) break;
      c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are as ill-formed as a cut sequence.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (length == 0 || taken < length || c < kLeast[length] || (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) {
      out += u'\uFFFD';
    } else if (c < 0x10000) {
      out += static_cast<char16_t>(c);
    } else {
      // U+1F600 leaves 0xF600 after the subtraction, which gives D83D here and DE00 below.
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  return out;
}

std::string Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    switch (text[++i]) {
      case 'r':
        out += '\r';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        // An unknown escape such as \q keeps its backslash.
        out += '\\';
        out += text[i];
        break;
    }
  }
  return out;
}

}  // namespace

CStringTable& CStringTable::Instance() {
  static CStringTable table;
  return table;
}

CStringTable::CStringTable() { Reset(); }

void CStringTable::Reset() {
  texts_.clear();
  for (size_t i = 0; i < kBuiltInStringTableCount; ++i) Parse(kBuiltInStringTables[i], texts_);
}

// The next Reset ends the life of a found text's reference, and Merge can change the text behind
// it.
const std::u16string& CStringTable::Get(uint32_t id) const {
  static const std::u16string empty;
  auto it = texts_.find(id);
  return it == texts_.end() ? empty : it->second;
}

bool CStringTable::Parse(std::string_view text, std::unordered_map<uint32_t, std::u16string>& out) {
  // Collected apart, so that a bad line late in the text leaves out untouched.
  std::unordered_map<uint32_t, std::u16string> parsed;
  while (!text.empty()) {
    size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return false;
    uint32_t id = 0;
    auto [end, ec] = std::from_chars(line.data(), line.data() + tab, id);
    // The digits must fill the whole field: "12x", a leading space or a number past 4294967295
    // fails the parse.
    if (ec != std::errc() || end != line.data() + tab) return false;
    parsed[id] = Utf16FromUtf8(Unescape(line.substr(tab + 1)));
  }
  for (auto& [id, value] : parsed) out[id] = std::move(value);
  return true;
}

bool CStringTable::Merge(std::string_view text) { return Parse(text, texts_); }

const std::u16string& LoadStr(uint32_t id) { return CStringTable::Instance().Get(id); }
