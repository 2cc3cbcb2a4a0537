// Scanning steps shared by the XML reader's document, element and attribute parsers. The cursor only moves
// when a step succeeds.
#pragma once

#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/XMLparse/XmlCharClass.h"

namespace xmlscan {

// The first c in [p, end), or end. Documents are mostly long runs between markup, so eight units are
// compared at a time where the processor allows it.
inline const char16_t* Find(const char16_t* p, const char16_t* end, char16_t c) {
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi16(static_cast<short>(c));
  for (; end - p >= 8; p += 8) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if (int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(units, wanted))) return p + __builtin_ctz(mask) / 2;
  }
#endif
  while (p < end && *p != c) ++p;
  return p;
}

// The first unit in [p, end) that text decoding must look at: '&', an ASCII control or space, or anything
// beyond ASCII (which may be white space); or end.
inline const char16_t* FindSpecial(const char16_t* p, const char16_t* end) {
#if defined(__SSE2__)
  const __m128i amp = _mm_set1_epi16(u'&');
  const __m128i space = _mm_set1_epi16(u' ');
  const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
  const __m128i zero = _mm_setzero_si128();
  for (; end - p >= 8; p += 8) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i special = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi16(units, amp), _mm_cmpeq_epi16(_mm_subs_epu16(units, space), zero)),
        _mm_xor_si128(_mm_cmpeq_epi16(_mm_and_si128(units, high), zero), _mm_set1_epi16(-1)));
    if (int mask = _mm_movemask_epi8(special)) return p + __builtin_ctz(mask) / 2;
  }
#endif
  while (p < end && *p != u'&' && *p > u' ' && *p < 0x80) ++p;
  return p;
}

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
  for (const char16_t* p = Find(cursor, end, terminator[0]); p < end; p = Find(p + 1, end, terminator[0])) {
    if (static_cast<size_t>(end - p) < terminator.size()) return false;
    if (std::u16string_view(p, terminator.size()) == terminator) {
      cursor = p + terminator.size();
      return true;
    }
  }
  return false;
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
