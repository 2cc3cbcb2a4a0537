// Compares XML elements by content: attribute order never matters, child order only when asked.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/AnsiCodec.h"
#include "common/XMLparse/XmlElement.h"

namespace xmltest {

// Builds one comparable text from an element and, by recursion, its whole subtree. The text is for
// comparison and messages only: values are not escaped, so it need not parse as XML.
inline std::u16string Canonical(const CXmlElement& element, bool sortChildren) {
  std::vector<std::pair<std::u16string, std::u16string>> attributes;
  for (const auto& attribute : element.Attributes()) {
    std::u16string name = attribute->name;
    // Folds only A to Z, and only in attribute names; tag names and values must match exactly.
    for (auto& c : name) c = (c >= u'A' && c <= u'Z') ? c - u'A' + u'a' : c;
    attributes.emplace_back(std::move(name), attribute->value);
  }
  // Attributes B=2 and a=1 come out as a=1, b=2 in either source order.
  std::sort(attributes.begin(), attributes.end());
  std::vector<std::u16string> children;
  for (const auto& child : element.Children()) children.push_back(Canonical(*child, sortChildren));
  // Sorts by the children's finished texts, which are themselves already sorted inside, so order
  // is ignored at every level.
  if (sortChildren) std::sort(children.begin(), children.end());
  std::u16string out = u"<" + element.name;
  for (const auto& [name, value] : attributes) out += u" " + name + u"=\"" + value + u"\"";
  out += u">" + element.value;
  for (const auto& child : children) out += child;
  return out + u"</>";
}

inline ::testing::AssertionResult SameXml(const CXmlElement* expected, const CXmlElement* actual,
                                          bool sortChildren = false) {
  // Two null elements also count as a failure, so a failed parse on both sides cannot pass as
  // equal.
  if (!expected || !actual) return ::testing::AssertionFailure() << "null element";
  const std::u16string a = Canonical(*expected, sortChildren);
  const std::u16string b = Canonical(*actual, sortChildren);
  if (a == b) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected " << ToUtf8(a) << "\n  actual " << ToUtf8(b);
}

inline std::unique_ptr<CXmlElement> Parse(std::u16string_view text) {
  auto element = XmlParseText(text);
  // Records the failure without stopping the test, so the caller can still receive null.
  EXPECT_NE(element, nullptr) << ToUtf8(text);
  return element;
}

inline const CXmlElement* Child(const CXmlElement& element, std::u16string_view tag) {
  for (const auto& child : element.Children())
    if (child->IsTag(tag)) return child;
  return nullptr;
}

}  // namespace xmltest
