#include "common/AnsiCodec.h"

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

namespace {

constexpr const char* kAnsiCharset = "CP936";
constexpr const char* kWideCharset = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
constexpr char16_t kReplacement = 0xFFFD;

// One converter per thread and direction: iconv_t keeps shift state, so it must not be shared.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts in; an input unit it cannot take is replaced by substitute and skipped (skipBytes bytes,
  // or the whole UTF-16 surrogate pair it starts).
  template <typename Out>
  void Run(const char* in, size_t inLeft, Out& out, typename Out::value_type substitute, bool wideInput) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    constexpr size_t unit = sizeof(typename Out::value_type);
    size_t used = out.size();
    out.resize(used + inLeft / (wideInput ? 2 : 1) * 2 / unit + 16);
    auto* inPtr = const_cast<char*>(in);
    while (inLeft > 0) {
      char* outPtr = reinterpret_cast<char*>(out.data() + used);
      size_t outLeft = (out.size() - used) * unit;
      const size_t outStart = outLeft;
      size_t rc = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
      used += (outStart - outLeft) / unit;
      if (rc != static_cast<size_t>(-1)) break;
      if (errno == E2BIG) {
        out.resize(out.size() * 2 + 16);
        continue;
      }
      // EILSEQ or EINVAL (an incomplete sequence at the end): one substitute, then go on after it.
      size_t skip = wideInput ? WideUnitLength(inPtr, inLeft) : 1;
      skip = std::min(skip, inLeft);
      inPtr += skip;
      inLeft -= skip;
      if (used == out.size()) out.resize(out.size() * 2 + 16);
      out[used++] = substitute;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(used);
  }

 private:
  static size_t WideUnitLength(const char* p, size_t left) {
    if (left < 4) return 2;
    char16_t first, second;
    std::memcpy(&first, p, 2);
    std::memcpy(&second, p + 2, 2);
    bool pair = first >= 0xD800 && first <= 0xDBFF && second >= 0xDC00 && second <= 0xDFFF;
    return pair ? 4 : 2;
  }

  iconv_t cd_;
};

Converter& ToAnsiConverter() {
  thread_local Converter converter(kAnsiCharset, kWideCharset);
  return converter;
}

// CP936 to UTF-16 by table, taken once from the converter: a character at a time, as the converter reads
// it, so that a field costs a lookup per character instead of a conversion call. 0 marks a byte or pair the
// code page does not hold (no pair and no byte above 0x7F stands for U+0000).
class AnsiTable {
 public:
  AnsiTable() {
    Converter converter(kWideCharset, kAnsiCharset);
    if (!converter.Valid()) return;
    for (unsigned b = 0x80; b <= 0xFF; ++b) {
      const char one[1] = {static_cast<char>(b)};
      m_single[b - 0x80] = Lookup(converter, one, 1);
    }
    for (unsigned lead = kFirstLead; lead <= kLastLead; ++lead) {
      for (unsigned trail = 0; trail <= 0xFF; ++trail) {
        const char two[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        m_pair[lead - kFirstLead][trail] = Lookup(converter, two, 2);
      }
    }
  }

  void Append(std::string_view text, std::u16string& out) const {
    const size_t start = out.size();
    out.resize(start + text.size());
    char16_t* at = out.data() + start;
    for (size_t i = 0; i < text.size();) {
      const auto b = static_cast<unsigned char>(text[i]);
      if (b < 0x80) {
        *at++ = b;
        ++i;
        continue;
      }
      if (b >= kFirstLead && b <= kLastLead && i + 1 < text.size()) {
        if (const char16_t c = m_pair[b - kFirstLead][static_cast<unsigned char>(text[i + 1])]) {
          *at++ = c;
          i += 2;
          continue;
        }
      }
      // A byte the code page lacks, or a lead byte without its trail: one '?', then on after that byte.
      const char16_t c = m_single[b - 0x80];
      *at++ = c ? c : u'?';
      ++i;
    }
    out.resize(static_cast<size_t>(at - out.data()));
  }

 private:
  static constexpr unsigned kFirstLead = 0x81;
  static constexpr unsigned kLastLead = 0xFE;

  // The one UTF-16 unit that exactly these bytes convert to, else 0.
  static char16_t Lookup(Converter& converter, const char* bytes, size_t length) {
    std::u16string out;
    converter.Run(bytes, length, out, u'\0', false);
    return out.size() == 1 ? out[0] : 0;
  }

  char16_t m_single[0x80] = {};
  char16_t m_pair[kLastLead - kFirstLead + 1][0x100] = {};
};

const AnsiTable& FromAnsiTable() {
  static const AnsiTable table;
  return table;
}

template <typename Char>
bool IsAscii(const Char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (static_cast<std::make_unsigned_t<Char>>(text[i]) >= 0x80) return false;
  }
  return true;
}

bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
bool IsTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

// Length of the CP936 character at text[i]: 2 for a lead byte with its trail byte, else 1.
size_t AnsiCharLength(std::string_view text, size_t i) {
  if (IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() &&
      IsTrailByte(static_cast<unsigned char>(text[i + 1]))) {
    return 2;
  }
  return 1;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes one UTF-8 character at text[i] and advances i. An ill-formed sequence gives U+FFFD and advances
// past its longest valid prefix (at least one byte), as the Unicode standard recommends.
char32_t DecodeUtf8(std::string_view text, size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  size_t length;
  char32_t c;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return kReplacement;
  }
  for (size_t k = 1; k < length; ++k) {
    if (i >= text.size()) return kReplacement;
    const auto b = static_cast<unsigned char>(text[i]);
    if (k == 1 ? (b < low || b > high) : !IsContinuation(b)) return kReplacement;
    c = (c << 6) | (b & 0x3F);
    ++i;
  }
  return c;
}

}  // namespace

std::string ToAnsi(std::u16string_view text) {
  std::string out;
  if (IsAscii(text.data(), text.size())) {
    out.assign(text.begin(), text.end());
    return out;
  }
  Converter& converter = ToAnsiConverter();
  if (!converter.Valid()) {
    for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
  }
  converter.Run(reinterpret_cast<const char*>(text.data()), text.size() * 2, out, '?', true);
  return out;
}

std::u16string FromAnsi(std::string_view text) {
  std::u16string out;
  AppendFromAnsi(text, out);
  return out;
}

void AppendFromAnsi(std::string_view text, std::u16string& out) {
  if (IsAscii(text.data(), text.size())) {
    out.append(text.begin(), text.end());
    return;
  }
  FromAnsiTable().Append(text, out);
}

bool FitsAnsi(std::u16string_view text) {
  // A character the code page lacks comes back as '?', a different text.
  return IsAscii(text.data(), text.size()) || FromAnsi(ToAnsi(text)) == text;
}

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;  // a lone surrogate
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::u16string FromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    // ASCII runs, the bulk of XML on the wire, are widened without decoding.
    size_t run = i;
    while (run < text.size() && static_cast<unsigned char>(text[run]) < 0x80) ++run;
    out.append(text.begin() + i, text.begin() + run);
    i = run;
    if (i < text.size()) AppendUtf16(out, DecodeUtf8(text, i));
  }
  return out;
}

std::string_view AnsiPrefix(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  size_t i = 0;
  while (i < text.size()) {
    const size_t next = i + AnsiCharLength(text, i);
    if (next > maxBytes) break;
    i = next;
  }
  return text.substr(0, i);
}

void CopyAnsiField(char* field, size_t width, std::string_view text) {
  if (field == nullptr || width == 0) return;
  const std::string_view kept = AnsiPrefix(text, width - 1);
  std::memcpy(field, kept.data(), kept.size());
  std::memset(field + kept.size(), 0, width - kept.size());
}
