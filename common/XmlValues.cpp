/*
 * Converts between attribute text and integers or ANSI strings. Reading runs in two steps: one
 * scan turns the text into a sign, a 64-bit magnitude and an overflow flag, then a template fits
 * that to the width and signedness of the result. No reader reports an error, so a caller cannot
 * tell malformed text from a real 0, or a clamped value from a real limit.
 */
#include "common/XmlValues.h"

#include <limits>

#include "common/AnsiCodec.h"
#include "common/XMLparse/XmlElement.h"

namespace {

struct Decimal {
  bool negative = false;
  bool overflow = false;  // the magnitude does not fit in 64 bits
  uint64_t magnitude = 0;
};

// Wider than the XML reader's blanks: the range from tab to CR also takes in vertical tab and form
// feed.
bool IsSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

Decimal ReadDecimal(std::u16string_view text) {
  Decimal d;
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  // Only one sign is taken, so "+-5" stops at the minus and reads as 0.
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) d.negative = text[i++] == u'-';
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    const uint64_t digit = text[i] - u'0';
    // Tests before multiplying, so the product cannot wrap: after 1844674407370955161 a 5 still
    // fits, a 6 overflows. Once pinned at the maximum, the magnitude fails this test for each
    // later digit.
    if (d.magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10) {
      d.overflow = true;
      d.magnitude = std::numeric_limits<uint64_t>::max();
    } else if (!d.overflow) {
      d.magnitude = d.magnitude * 10 + digit;
    }
  }
  return d;
}

template <typename T>
T ToSigned(const Decimal& d) {
  constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<T>::max());
  if (d.negative) {
    if (d.overflow || d.magnitude > kMax + 1) return std::numeric_limits<T>::min();
    // The minimum has no positive counterpart in T: for int32_t, 2147483648 cannot be negated
    // after the cast, so it is returned directly.
    return d.magnitude == kMax + 1 ? std::numeric_limits<T>::min() : -static_cast<T>(d.magnitude);
  }
  return d.overflow || d.magnitude > kMax ? std::numeric_limits<T>::max() : static_cast<T>(d.magnitude);
}

template <typename T>
T ToUnsigned(const Decimal& d) {
  constexpr uint64_t kMax = std::numeric_limits<T>::max();
  // The range check comes before the sign, so "-1" wraps to 4294967295 in 32 bits, while
  // "-4294967296" saturates to that same value.
  if (d.overflow || d.magnitude > kMax) return std::numeric_limits<T>::max();
  const T value = static_cast<T>(d.magnitude);
  return d.negative ? static_cast<T>(T{0} - value) : value;
}

std::u16string Widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

}  // namespace

int32_t ParseInt32(std::u16string_view text) { return ToSigned<int32_t>(ReadDecimal(text)); }
uint32_t ParseUInt32(std::u16string_view text) { return ToUnsigned<uint32_t>(ReadDecimal(text)); }
int64_t ParseInt64(std::u16string_view text) { return ToSigned<int64_t>(ReadDecimal(text)); }
uint64_t ParseUInt64(std::u16string_view text) { return ToUnsigned<uint64_t>(ReadDecimal(text)); }

int32_t XmlGetInt32(const CXmlElement& element, std::u16string_view name) {
  return ParseInt32(element.GetAttribute(name));
}
uint32_t XmlGetUInt32(const CXmlElement& element, std::u16string_view name) {
  return ParseUInt32(element.GetAttribute(name));
}
int64_t XmlGetInt64(const CXmlElement& element, std::u16string_view name) {
  return ParseInt64(element.GetAttribute(name));
}
uint64_t XmlGetUInt64(const CXmlElement& element, std::u16string_view name) {
  return ParseUInt64(element.GetAttribute(name));
}
std::string XmlGetAnsi(const CXmlElement& element, std::u16string_view name) {
  return ToAnsi(element.GetAttribute(name));
}

void XmlSetInt(CXmlElement& element, std::u16string_view name, int64_t value) {
  element.SetAttribute(name, Widen(std::to_string(value)));
}
void XmlSetUInt(CXmlElement& element, std::u16string_view name, uint64_t value) {
  element.SetAttribute(name, Widen(std::to_string(value)));
}
void XmlSetAnsi(CXmlElement& element, std::u16string_view name, std::string_view value) {
  element.SetAttribute(name, FromAnsi(value));
}
