// Fixed, locale-independent classification of UTF-16 code units for the XML reader: which characters
// may stand in a name and which count as white space when text is decoded.
#pragma once

// Letters and digits: ASCII letters and digits, and beyond ASCII every code unit that is a letter (general
// categories Lu, Ll, Lt, Lm, Lo, Nl) or a decimal digit (Nd) in Unicode 14, plus the superscripts one, two and
// three that the Windows wide-character tables count as digits. CJK ideographs and Hangul are letters;
// surrogates, private-use units, marks and symbols are not.
bool XmlIsLetterOrDigitBeyondAscii(char16_t c);
inline bool XmlIsLetterOrDigit(char16_t c) {
  if (c < 0x80) return static_cast<char16_t>((c | 0x20) - u'a') < 26 || static_cast<char16_t>(c - u'0') < 10;
  return XmlIsLetterOrDigitBeyondAscii(c);
}

// White space as Unicode defines it (what a Windows iswspace reports): tab, LF, VT, FF, CR, space, NEL,
// no-break space, ogham space, U+2000 to U+200A, the line and paragraph separators, U+202F, U+205F and the
// ideographic space U+3000.
inline bool XmlIsSpace(char16_t c) {
  if (c < 0x80) return c == u' ' || (c >= u'\t' && c <= u'\r');
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}
