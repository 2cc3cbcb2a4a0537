// Number and narrow-text attributes of the data model's XML elements. Numbers are read the way the
// server's C runtime reads them: leading white space, an optional sign, the leading digits, 0 without any.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CXmlElement;

// Out-of-range values saturate; unsigned readers take a minus sign as the C library does (wrapping).
int32_t ParseInt32(std::u16string_view text);
uint32_t ParseUInt32(std::u16string_view text);
int64_t ParseInt64(std::u16string_view text);
uint64_t ParseUInt64(std::u16string_view text);

// A missing attribute reads as the empty text, so as 0.
int32_t XmlGetInt32(const CXmlElement& element, std::u16string_view name);
uint32_t XmlGetUInt32(const CXmlElement& element, std::u16string_view name);
int64_t XmlGetInt64(const CXmlElement& element, std::u16string_view name);
uint64_t XmlGetUInt64(const CXmlElement& element, std::u16string_view name);
// The attribute narrowed to the ANSI code page.
std::string XmlGetAnsi(const CXmlElement& element, std::u16string_view name);

void XmlSetInt(CXmlElement& element, std::u16string_view name, int64_t value);
void XmlSetUInt(CXmlElement& element, std::u16string_view name, uint64_t value);
// The attribute widened from the ANSI code page.
void XmlSetAnsi(CXmlElement& element, std::u16string_view name, std::string_view value);
