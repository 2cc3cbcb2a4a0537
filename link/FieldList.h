// The body of a packet: an ordered list of text fields, with the adders that format each kind of value and
// the readers that look keys up ignoring ASCII case. Narrow text is in the ANSI code page unless said otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CXmlElement;

struct Field {
  std::string key;
  std::string value;
  bool operator==(const Field&) const = default;
};

// Order is kept exactly and duplicate keys are allowed.
using FieldList = std::vector<Field>;

// Each adder appends one pair. A key must hold no ':' and no text may hold a NUL: debug builds assert,
// release builds strip the offending bytes, since the body could not carry them.
void AddStringField(std::string_view key, std::string_view value, FieldList& list);
// A null value adds an empty value.
void AddCStringField(std::string_view key, const char* value, FieldList& list);
void AddIntField(std::string_view key, int32_t value, FieldList& list);
void AddInt64Field(std::string_view key, int64_t value, FieldList& list);
// Dotted decimal of an address in network byte order.
void AddIpField(std::string_view key, uint32_t addressNetworkOrder, FieldList& list);
// UTF-16 converted to the ANSI code page.
void AddWideField(std::string_view key, std::u16string_view value, FieldList& list);
// Key "xml": the element's text without line breaks, in UTF-8.
void AddXmlField(const CXmlElement& element, FieldList& list);

// The value of the last pair whose key equals key ignoring ASCII case, or null.
const std::string* FindField(std::string_view key, const FieldList& list);

// Each reader fills every output (empty when the key is absent) and reports whether all are non-empty.
bool GetIpMacGidHost(std::string& ip, std::string& mac, std::string& host, std::string& gid, const FieldList& list);
bool GetGnameGid(std::string& gname, std::string& gid, const FieldList& list);
bool GetGid(std::string& gid, const FieldList& list);

// Clears out and appends key ':' value NUL for each pair in order.
void SerializeFields(const FieldList& list, std::string& out);
