// The document reader: from wide text, from bytes (UTF-16 with either mark, else UTF-8) and from a file.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <exception>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/AnsiCodec.h"
#include "common/RegularFile.h"
#include "common/XMLparse/XmlElement.h"
#include "common/XMLparse/XmlScan.h"

using xmlscan::Match;
using namespace std::literals;

namespace {

template <typename Char>
bool SkipComments(const Char*& p, const Char* end) {
  while (Match(p, end, u"<!--"sv)) {
    if (!xmlscan::SkipPast(p, end, u"-->"sv)) return false;
  }
  return true;
}

template <typename Char>
std::unique_ptr<CXmlElement> ParseDocument(std::basic_string_view<Char> text, bool requireDeclaration) {
  const Char* p = text.data();
  const Char* const end = p + text.size();
  // The declaration's contents are not read.
  if (Match(p, end, u"<?xml version=\""sv)) {
    if (!xmlscan::SkipPast(p, end, u"?>"sv)) return nullptr;
  } else if (requireDeclaration) {
    return nullptr;
  }
  if (!SkipComments(p, end)) return nullptr;
  if (Match(p, end, u"<!DOCTYPE"sv) && !xmlscan::SkipPast(p, end, u">"sv)) return nullptr;
  if (!SkipComments(p, end)) return nullptr;
  return CXmlElement::ParseRoot(p, end);  // text after the root element is not examined
}

std::u16string DecodeUtf16(const unsigned char* bytes, size_t length, bool bigEndian) {
  std::u16string text(length / 2, u'\0');  // an odd last byte is ignored
  std::memcpy(text.data(), bytes, text.size() * 2);
  if (bigEndian != (std::endian::native == std::endian::big)) {
    for (char16_t& c : text) c = static_cast<char16_t>((c >> 8) | (c << 8));
  }
  return text;
}

// True when every byte is below 0x80: such UTF-8 is its own UTF-16, unit for unit.
bool IsAscii(const unsigned char* p, size_t length) {
  const unsigned char* const end = p + length;
#if defined(__SSE2__)
  for (; end - p >= 64; p += 64) {
    __m128i any = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)));
    any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32)));
    any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48)));
    if (_mm_movemask_epi8(any)) return false;
  }
#endif
  unsigned char any = 0;
  for (; p < end; ++p) any |= *p;
  return any < 0x80;
}

}  // namespace

std::unique_ptr<CXmlElement> XmlParseText(std::u16string_view text, bool requireDeclaration) {
  try {
    return ParseDocument<char16_t>(text, requireDeclaration);
  } catch (const std::exception&) {  // memory exhausted: everything built so far is already freed
    return nullptr;
  }
}

std::unique_ptr<CXmlElement> XmlParseBytes(const void* bytes, size_t length, bool requireDeclaration) {
  if (!bytes && length > 0) return nullptr;
  const auto* b = static_cast<const unsigned char*>(bytes);
  try {
    std::u16string text;
    if (length >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
      text = DecodeUtf16(b + 2, length - 2, false);
    } else if (length >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
      text = DecodeUtf16(b + 2, length - 2, true);
    } else {
      size_t skip = (length >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) ? 3 : 0;
      // What the console writes is ASCII; it is read from the bytes without a wide copy.
      if (IsAscii(b + skip, length - skip)) {
        return ParseDocument(std::string_view(reinterpret_cast<const char*>(b) + skip, length - skip),
                             requireDeclaration);
      }
      text = FromUtf8(std::string_view(reinterpret_cast<const char*>(b) + skip, length - skip));
    }
    return XmlParseText(text, requireDeclaration);
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::unique_ptr<CXmlElement> XmlParseFile(const std::string& path, bool requireDeclaration) {
  const CFd file = OpenRegularFile(path);
  if (!file) return nullptr;
  const std::optional<std::string> data = XmlFileBytes(file.Get());
  return data ? XmlParseBytes(data->data(), data->size(), requireDeclaration) : nullptr;
}

std::optional<std::string> XmlFileBytes(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::nullopt;
  const uint64_t expected = static_cast<uint64_t>(info.st_size);
  if (expected > kXmlMaxFileSize) return std::nullopt;  // refused without being read

  try {
    // One spare byte shows a file that is longer than it said, or than the limit.
    std::string data(std::max<uint64_t>(expected, 4095) + 1, '\0');
    size_t used = 0;
    for (;;) {
      if (used == data.size()) {
        if (used > kXmlMaxFileSize) return std::nullopt;
        data.resize(std::min<uint64_t>(data.size() * 2, kXmlMaxFileSize + 1));
      }
      ssize_t got = ::read(fd, data.data() + used, data.size() - used);
      if (got < 0) {
        if (errno == EINTR) continue;
        return std::nullopt;
      }
      if (got == 0) break;
      used += static_cast<size_t>(got);
    }
    if (used > kXmlMaxFileSize) return std::nullopt;
    data.resize(used);
    return data;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}
