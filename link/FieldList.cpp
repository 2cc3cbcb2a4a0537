/*
 * Turns typed values into key and value text, finds them again by key and joins them into the
 * bytes of a packet body. Each adder makes a narrow string of its value and hands it to Append,
 * the one place that keeps the separators out of a pair. The group readers go through CopyField to
 * FindField. Nothing here locks, so threads that share a list must arrange that themselves.
 */
#include "link/FieldList.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "common/AnsiCodec.h"
#include "common/TextHelpers.h"
#include "common/XMLparse/XmlElement.h"

namespace {

bool HasByte(std::string_view text, char byte) { return text.find(byte) != std::string_view::npos; }

std::string Without(std::string_view text, std::string_view bytes) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text) {
    if (bytes.find(c) == std::string_view::npos) clean += c;
  }
  return clean;
}

// The lengths are needed: built from the literal alone, a view ends at the first NUL, which would
// leave this one empty and the next one without its NUL.
constexpr std::string_view kNul("\0", 1);
constexpr std::string_view kKeyForbidden(":\0", 2);

void Append(std::string_view key, std::string value, FieldList& list) {
  assert(!HasByte(key, ':') && !HasByte(key, '\0') && "a field key must hold no ':' and no NUL");
  assert(!HasByte(value, '\0') && "a field value must hold no NUL");
  // A ':' may stay in the value: keys hold none, so the first ':' of a serialized pair is the one
  // that ends the key.
  if (HasByte(value, '\0')) value = Without(value, kNul);
  list.push_back(Field{Without(key, kKeyForbidden), std::move(value)});
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // Bytes from 0x80 up compare unchanged, whatever the locale.
  auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
  return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

void CopyField(std::string_view key, const FieldList& list, std::string& out) {
  // An absent key and an empty value look the same to the readers.
  const std::string* value = FindField(key, list);
  out = value ? *value : std::string();
}

}  // namespace

void AddStringField(std::string_view key, std::string_view value, FieldList& list) {
  Append(key, std::string(value), list);
}

void AddCStringField(std::string_view key, const char* value, FieldList& list) {
  Append(key, value ? std::string(value) : std::string(), list);
}

void AddIntField(std::string_view key, int32_t value, FieldList& list) { Append(key, std::to_string(value), list); }

void AddInt64Field(std::string_view key, int64_t value, FieldList& list) { Append(key, std::to_string(value), list); }

void AddIpField(std::string_view key, uint32_t addressNetworkOrder, FieldList& list) {
  Append(key, IpToString(addressNetworkOrder), list);
}

void AddWideField(std::string_view key, std::u16string_view value, FieldList& list) {
  Append(key, ToAnsi(value), list);
}

void AddXmlField(const CXmlElement& element, FieldList& list) {
  std::u16string text;
  element.ToString(text, false);
  Append("xml", ToUtf8(text), list);
}

const std::string* FindField(std::string_view key, const FieldList& list) {
  // Searched from the back, so with gid 1 and then gid 2 the result is 2. The pointer leads into
  // the list and may dangle once a pair is added.
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (EqualsNoCase(it->key, key)) return &it->value;
  }
  return nullptr;
}

bool GetIpMacGidHost(std::string& ip, std::string& mac, std::string& host, std::string& gid, const FieldList& list) {
  CopyField("ip", list, ip);
  CopyField("mac", list, mac);
  CopyField("host", list, host);
  CopyField("gid", list, gid);
  return !ip.empty() && !mac.empty() && !host.empty() && !gid.empty();
}

bool GetGnameGid(std::string& gname, std::string& gid, const FieldList& list) {
  CopyField("gname", list, gname);
  CopyField("gid", list, gid);
  return !gname.empty() && !gid.empty();
}

bool GetGid(std::string& gid, const FieldList& list) {
  CopyField("gid", list, gid);
  return !gid.empty();
}

void SerializeFields(const FieldList& list, std::string& out) {
  out.clear();
  size_t size = 0;
  // The 2 is the ':' and the NUL: key gid with value 7 takes 3 + 1 + 2 = 6 bytes.
  for (const Field& field : list) size += field.key.size() + field.value.size() + 2;
  out.reserve(size);
  for (const Field& field : list) {
    out += field.key;
    out += ':';
    out += field.value;
    out += '\0';
  }
}
