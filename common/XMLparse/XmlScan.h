// Scanning steps shared by the XML reader's document, element and attribute parsers. The cursor only moves
// when a step succeeds.
#pragma once

#include <string>
#include <string_view>

#include "common/XMLparse/XmlCharClass.h"

namespace xmlscan {

// The reader's own white space between tokens: space, tab, CR and LF only.
inline const char16_t* SkipBlanks(const char16_t* p, const char16_t* end) {
  while (p < end && (*p == u' ' || *p == u'\t' || *p == u'\r' || *p == u'\n')) ++p;
  return p;
}

// Skips blanks, then compares literal case-sensitively; moves the cursor past both only on a full match.
inline bool Match(const char16_t*& cursor, const char16_t* end, std::u16string_view literal) {
  const char16_t* p = SkipBlanks(cursor, end);
  if (static_cast<size_t>(end - p) < literal.size() || std::u16string_view(p, literal.size()) != literal) {
    return false;
  }
  cursor = p + literal.size();
  return true;
}

inline bool Match(const char16_t*& cursor, const char16_t* end, char16_t c) {
  const char16_t* p = SkipBlanks(cursor, end);
  if (p == end || *p != c) return false;
  cursor = p + 1;
  return true;
}

inline bool IsNameChar(char16_t c) { return c == u':' || c == u'_' || XmlIsLetterOrDigit(c); }

// Skips blanks, then takes the longest run of name characters; an empty run fails.
inline bool ReadName(const char16_t*& cursor, const char16_t* end, std::u16string& name) {
  const char16_t* first = SkipBlanks(cursor, end);
  const char16_t* p = first;
  while (p < end && IsNameChar(*p)) ++p;
  if (p == first) return false;
  name.assign(first, p);
  cursor = p;
  return true;
}

// Moves the cursor just past the next occurrence of terminator; fails when there is none.
inline bool SkipPast(const char16_t*& cursor, const char16_t* end, std::u16string_view terminator) {
  size_t at = std::u16string_view(cursor, end - cursor).find(terminator);
  if (at == std::u16string_view::npos) return false;
  cursor += at + terminator.size();
  return true;
}

// ASCII-only case folding: the names that the reader compares ignoring case are the program's own ASCII tags,
// attribute names and entity names, and folding must not depend on the locale.
inline char16_t FoldCase(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

inline bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

// Appends the decoded text of [cursor, end) to out and moves the cursor as far as it decoded; the decoding
// stops early only at "&#" followed by something other than a decimal digit.
void UnescapeAppend(const char16_t*& cursor, const char16_t* end, std::u16string& out);

}  // namespace xmlscan
