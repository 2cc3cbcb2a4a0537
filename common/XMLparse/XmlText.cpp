// The writer's escapes and the reader's text decoding.
#include <charconv>
#include <cstdint>

#include "common/XMLparse/XmlElement.h"
#include "common/XMLparse/XmlScan.h"

namespace {

bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

struct Entity {
  std::u16string_view name;  // with its ';'
  char16_t character;
};
// "nbsp;" stands for a plain space.
constexpr Entity kEntities[] = {{u"amp;", u'&'},   {u"lt;", u'<'},    {u"gt;", u'>'},
                                {u"quot;", u'"'},  {u"apos;", u'\''}, {u"nbsp;", u' '}};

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
void Unescape(const Char*& cursor, const Char* end, std::u16string& out) {
  const size_t start = out.size();
  const Char* p = cursor;
  while (p < end) {
    const char16_t c = Unit(*p);
    if (XmlIsSpace(c)) {
      // A run of white space is one space, none at the start of the output.
      do ++p;
      while (p < end && XmlIsSpace(Unit(*p)));
      if (out.size() > start) out.push_back(u' ');
      continue;
    }
    if (c != u'&') {
      const Char* run = p;
      do {
        p = FindSpecial(p + 1, end);
      } while (p < end && *p != '&' && !XmlIsSpace(Unit(*p)));
      // The decoded rest is never longer than the coded rest: one allocation for most values.
      if (out.capacity() - out.size() < static_cast<size_t>(end - run)) out.reserve(out.size() + (end - run));
      AppendUnits(out, run, p);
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
      out.push_back(static_cast<char16_t>(number));
      while (p < end && *p != ';') ++p;
      if (p < end) ++p;
      continue;
    }
    bool known = false;
    for (const Entity& entity : kEntities) {
      if (static_cast<size_t>(end - p) >= entity.name.size() && SameNoCase(p, entity.name)) {
        out.push_back(entity.character);
        p += entity.name.size();
        known = true;
        break;
      }
    }
    if (!known) out.push_back(u'&');  // an unknown entity stays as it stands
  }
  cursor = p;
}

}  // namespace

void UnescapeAppend(const char16_t*& cursor, const char16_t* end, std::u16string& out) { Unescape(cursor, end, out); }
void UnescapeAppend(const char*& cursor, const char* end, std::u16string& out) { Unescape(cursor, end, out); }

}  // namespace xmlscan

std::u16string XmlUnescape(const char16_t*& cursor, size_t length) {
  std::u16string out;
  xmlscan::UnescapeAppend(cursor, cursor + length, out);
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
      case u'"': out.append(u"&quot;"); break;
      case u'&': out.append(u"&amp;"); break;
      case u'\'': out.append(u"&apos;"); break;
      case u'<': out.append(u"&lt;"); break;
      case u'>': out.append(u"&gt;"); break;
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
