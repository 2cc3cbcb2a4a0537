// Scanning steps shared by the XML reader's document, element and attribute parsers. The cursor only moves
// when a step succeeds. Each step works on UTF-16 text and, for documents that are pure ASCII, on the bytes
// themselves: ASCII bytes are the UTF-16 code units of the same value.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/XMLparse/XmlCharClass.h"

namespace xmlscan {

#if defined(__SSE2__)
// Bit mask of the units of the next 16 bytes that match, two bits per UTF-16 unit.
inline int MatchMask(const char* p, char c) {
  return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_set1_epi8(c)));
}
inline int MatchMask(const char16_t* p, char16_t c) {
  return _mm_movemask_epi8(
      _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_set1_epi16(static_cast<short>(c))));
}
// '&', an ASCII control or space, or anything beyond ASCII.
inline int SpecialMask(const char* p) {
  const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // Signed bytes: everything beyond ASCII is negative, so one comparison takes it with the controls.
  return _mm_movemask_epi8(
      _mm_or_si128(_mm_cmpeq_epi8(units, _mm_set1_epi8('&')), _mm_cmplt_epi8(units, _mm_set1_epi8('!'))));
}
inline int SpecialMask(const char16_t* p) {
  const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i zero = _mm_setzero_si128();
  const __m128i special = _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi16(units, _mm_set1_epi16(u'&')),
                   _mm_cmpeq_epi16(_mm_subs_epu16(units, _mm_set1_epi16(u' ')), zero)),
      _mm_xor_si128(_mm_cmpeq_epi16(_mm_and_si128(units, _mm_set1_epi16(static_cast<short>(0xFF80))), zero),
                    _mm_set1_epi16(-1)));
  return _mm_movemask_epi8(special);
}
#endif

// The unit value, whatever the signedness of the code-unit type.
inline char16_t Unit(char c) { return static_cast<unsigned char>(c); }
inline char16_t Unit(char16_t c) { return c; }

// The first c in [p, end), or end. Documents are mostly long runs between markup, so 16 bytes are compared at
// a time where the processor allows it.
template <typename Char>
const Char* Find(const Char* p, const Char* end, char16_t c) {
#if defined(__SSE2__)
  constexpr long kStep = 16 / sizeof(Char);
  if (end - p >= kStep) {
    for (; end - p >= kStep; p += kStep) {
      if (int mask = MatchMask(p, static_cast<Char>(c))) return p + __builtin_ctz(mask) / sizeof(Char);
    }
    // The last units again in one step: the ones already looked at do not match.
    if (p == end) return end;
    if (int mask = MatchMask(end - kStep, static_cast<Char>(c)))
      return end - kStep + __builtin_ctz(mask) / sizeof(Char);
    return end;
  }
#endif
  while (p < end && Unit(*p) != c) ++p;
  return p;
}

// The first unit in [p, end) that text decoding must look at: '&', an ASCII control or space, or anything
// beyond ASCII (which may be white space); or the ASCII unit also; or end.
template <typename Char>
const Char* FindSpecial(const Char* p, const Char* end, char16_t also = u'&') {
#if defined(__SSE2__)
  constexpr long kStep = 16 / sizeof(Char);
  if (end - p >= kStep) {
    const auto alsoUnit = static_cast<Char>(also);
    for (; end - p >= kStep; p += kStep) {
      if (int mask = SpecialMask(p) | MatchMask(p, alsoUnit)) return p + __builtin_ctz(mask) / sizeof(Char);
    }
    if (p == end) return end;
    if (int mask = SpecialMask(end - kStep) | MatchMask(end - kStep, alsoUnit)) {
      return end - kStep + __builtin_ctz(mask) / sizeof(Char);
    }
    return end;
  }
#endif
  while (p < end && Unit(*p) != also && Unit(*p) != u'&' && Unit(*p) > u' ' && Unit(*p) < 0x80) ++p;
  return p;
}

// The reader's own white space between tokens: space, tab, CR and LF only.
inline bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

template <typename Char>
const Char* SkipBlanks(const Char* p, const Char* end) {
  // Markup mostly follows markup: one comparison settles the usual case.
  while (p < end && Unit(*p) <= u' ' && IsBlank(Unit(*p))) ++p;
  return p;
}

// True when [p, end) holds only the reader's white space.
template <typename Char>
bool AllBlanks(const Char* p, const Char* end) {
  return SkipBlanks(p, end) == end;
}

// [p, p + literal.size()) equals literal; the caller has checked that the units are there.
template <typename Char>
bool SameUnits(const Char* p, std::u16string_view literal) {
  for (size_t i = 0; i < literal.size(); ++i) {
    if (Unit(p[i]) != literal[i]) return false;
  }
  return true;
}

// [a, a + size) equals [b, b + size), where b stands before a in the same text that ends at end: names are
// short, and a word at a time costs less than a call to memcmp. A word is read only where the text has one.
template <typename Char>
bool SameRun(const Char* a, const Char* b, size_t size, const Char* end) {
  size_t bytes = size * sizeof(Char);
  const auto* x = reinterpret_cast<const unsigned char*>(a);
  const auto* y = reinterpret_cast<const unsigned char*>(b);
  if (bytes == 0) return true;
  if (static_cast<size_t>(reinterpret_cast<const unsigned char*>(end) - x) < (bytes + 7) / 8 * 8) {
    return std::equal(a, a + size, b);
  }
  uint64_t u;
  uint64_t v;
  for (; bytes > 8; bytes -= 8, x += 8, y += 8) {
    std::memcpy(&u, x, 8);
    std::memcpy(&v, y, 8);
    if (u != v) return false;
  }
  std::memcpy(&u, x, 8);
  std::memcpy(&v, y, 8);
  // Only the first bytes of the last word count: the low ones where the first byte is the lowest.
  const int unused = static_cast<int>(64 - 8 * bytes);
  if constexpr (std::endian::native == std::endian::little) return ((u ^ v) << unused) == 0;
  return ((u ^ v) >> unused) == 0;
}

// Skips blanks, then compares literal case-sensitively; moves the cursor past both only on a full match.
template <typename Char>
bool Match(const Char*& cursor, const Char* end, std::u16string_view literal) {
  const Char* p = SkipBlanks(cursor, end);
  if (static_cast<size_t>(end - p) < literal.size() || !SameUnits(p, literal)) return false;
  cursor = p + literal.size();
  return true;
}

template <typename Char>
bool Match(const Char*& cursor, const Char* end, char16_t c) {
  const Char* p = SkipBlanks(cursor, end);
  if (p == end || Unit(*p) != c) return false;
  cursor = p + 1;
  return true;
}

inline bool IsNameChar(char16_t c) { return c == u':' || c == u'_' || XmlIsLetterOrDigit(c); }

// Name characters among the ASCII units.
struct AsciiNameChars {
  bool is[0x80] = {};
  constexpr AsciiNameChars() {
    for (char16_t c = 0; c < 0x80; ++c) {
      is[c] =
          (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u':' || c == u'_';
    }
  }
  constexpr bool Has(char16_t c) const { return is[c]; }
};
inline constexpr AsciiNameChars kAsciiNameChars;

inline bool IsNameCharFast(char16_t c) { return c < 0x80 ? kAsciiNameChars.Has(c) : IsNameChar(c); }

// Copies the units of [first, last) to out and returns the end of the copy.
inline char16_t* CopyUnits(char16_t* to, const char16_t* first, const char16_t* last) {
  return std::copy(first, last, to);
}
inline char16_t* CopyUnits(char16_t* to, const char* first, const char* last) {
  char16_t* const copyEnd = to + (last - first);
#if defined(__SSE2__)
  if (last - first >= 8) {
    const __m128i zero = _mm_setzero_si128();
    for (; last - first >= 8; first += 8, to += 8) {
      const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(first));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi8(bytes, zero));
    }
    // The last eight again, overlapping what is already widened.
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(last - 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(copyEnd - 8), _mm_unpacklo_epi8(bytes, zero));
    return copyEnd;
  }
#endif
  for (; first < last; ++first) *to++ = Unit(*first);
  return copyEnd;
}

// Skips blanks, then takes the longest run of name characters as [first, cursor); an empty run fails.
template <typename Char>
bool ReadName(const Char*& cursor, const Char* end, const Char*& first) {
  first = SkipBlanks(cursor, end);
  const Char* p = first;
  while (p < end && IsNameCharFast(Unit(*p))) ++p;
  if (p == first) return false;
  cursor = p;
  return true;
}

// Moves the cursor just past the next occurrence of terminator; fails when there is none.
template <typename Char>
bool SkipPast(const Char*& cursor, const Char* end, std::u16string_view terminator) {
  for (const Char* p = Find(cursor, end, terminator[0]); p < end; p = Find(p + 1, end, terminator[0])) {
    if (static_cast<size_t>(end - p) < terminator.size()) return false;
    if (SameUnits(p, terminator)) {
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

// Writes the decoded text of [cursor, end) to out, which has room for end - cursor units (the decoded text is
// never longer), returns the end of what it wrote and moves the cursor as far as it decoded; the decoding
// stops early only at "&#" followed by something other than a decimal digit.
char16_t* UnescapeTo(const char16_t*& cursor, const char16_t* end, char16_t* out);
char16_t* UnescapeTo(const char*& cursor, const char* end, char16_t* out);

}  // namespace xmlscan
