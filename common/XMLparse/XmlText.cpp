// The text of nodes, the writer's escapes and the reader's text decoding.
#include "common/XMLparse/XmlText.h"

#include <charconv>
#include <cstdint>
#include <cstring>

#include "common/XMLparse/XmlElement.h"
#include "common/XMLparse/XmlScan.h"

namespace {

bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

struct Entity {
  std::u16string_view name;  // with its ';'
  char16_t character;
};
// "nbsp;" stands for a plain space.
constexpr Entity kEntities[] = {{u"amp;", u'&'},  {u"lt;", u'<'},    {u"gt;", u'>'},
                                {u"quot;", u'"'}, {u"apos;", u'\''}, {u"nbsp;", u' '}};

// [p, p + name.size()) equals name ignoring case; the caller has checked that the units are there.
template <typename Char>
bool SameNoCase(const Char* p, std::u16string_view name) {
  for (size_t i = 0; i < name.size(); ++i) {
    if (xmlscan::FoldCase(xmlscan::Unit(p[i])) != xmlscan::FoldCase(name[i])) return false;
  }
  return true;
}

}  // namespace

namespace xmlscan {
namespace {

template <typename Char>
char16_t* Unescape(const Char*& cursor, const Char* end, char16_t* out) {
  char16_t* const start = out;
  const Char* p = cursor;
  while (p < end) {
    const char16_t c = Unit(*p);
    if (XmlIsSpace(c)) {
      // A run of white space is one space, none at the start of the output.
      do ++p;
      while (p < end && XmlIsSpace(Unit(*p)));
      if (out > start) *out++ = u' ';
      continue;
    }
    if (c != u'&') {
      const Char* run = p;
      do {
        p = FindSpecial(p + 1, end);
      } while (p < end && *p != '&' && !XmlIsSpace(Unit(*p)));
      out = CopyUnits(out, run, p);
      continue;
    }
    const Char* amp = p++;
    if (p == end) break;  // a trailing "&" is dropped
    if (*p == '#') {
      ++p;
      if (p == end) break;  // a trailing "&#" is dropped
      if (!IsAsciiDigit(Unit(*p))) {
        p = amp;  // not a decimal reference: stop here, the caller fails
        break;
      }
      // The number is taken modulo 65536; whatever stands before the ';' (the writer's "u") is dropped.
      uint32_t number = 0;
      while (p < end && IsAsciiDigit(Unit(*p))) number = number * 10 + static_cast<uint32_t>(Unit(*p++) - u'0');
      *out++ = static_cast<char16_t>(number);
      while (p < end && *p != ';') ++p;
      if (p < end) ++p;
      continue;
    }
    bool known = false;
    for (const Entity& entity : kEntities) {
      if (static_cast<size_t>(end - p) >= entity.name.size() && SameNoCase(p, entity.name)) {
        *out++ = entity.character;
        p += entity.name.size();
        known = true;
        break;
      }
    }
    if (!known) *out++ = u'&';  // an unknown entity stays as it stands
  }
  cursor = p;
  return out;
}

}  // namespace

char16_t* UnescapeTo(const char16_t*& cursor, const char16_t* end, char16_t* out) { return Unescape(cursor, end, out); }
char16_t* UnescapeTo(const char*& cursor, const char* end, char16_t* out) { return Unescape(cursor, end, out); }

}  // namespace xmlscan

void XmlText::Own(std::u16string_view text) {
  char16_t* copy = nullptr;
  if (!text.empty()) {
    copy = new char16_t[text.size()];
    std::memcpy(copy, text.data(), text.size() * sizeof(char16_t));
  }
  Release();
  data_ = copy;
  size_ = text.size();
  owned_ = copy != nullptr;
}

std::u16string XmlUnescape(const char16_t*& cursor, size_t length) {
  std::u16string out(length, u'\0');  // the decoded text is never longer than the coded
  out.resize(static_cast<size_t>(xmlscan::UnescapeTo(cursor, cursor + length, out.data()) - out.data()));
  return out;
}

void XmlEscape(std::u16string_view text, std::u16string& out) {
  const char16_t* p = text.data();
  const char16_t* const end = p + text.size();
  while (p < end) {
    const char16_t* run = p;
    while (p < end && *p < 0x80 && *p != u'"' && *p != u'&' && *p != u'\'' && *p != u'<' && *p != u'>') ++p;
    out.append(run, p);
    if (p == end) break;
    switch (*p) {
      case u'"':
        out.append(u"&quot;");
        break;
      case u'&':
        out.append(u"&amp;");
        break;
      case u'\'':
        out.append(u"&apos;");
        break;
      case u'<':
        out.append(u"&lt;");
        break;
      case u'>':
        out.append(u"&gt;");
        break;
      default: {
        // Every code unit above 127 as "&#<decimal>u;", so that the written text is ASCII.
        char digits[8];
        const char* digitsEnd = std::to_chars(digits, digits + sizeof digits, static_cast<unsigned>(*p)).ptr;
        out.append(u"&#");
        out.append(static_cast<const char*>(digits), digitsEnd);
        out.append(u"u;");
        break;
      }
    }
    ++p;
  }
}
