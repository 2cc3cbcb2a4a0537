// Reads arbitrary bytes as an XML document; whatever reads must write and read back to the same tree.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/AnsiCodec.h"
#include "common/XMLparse/XmlElement.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

bool IsAsciiSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// What reading a written value gives: the writer leaves ASCII white space raw, so the reader folds its runs.
std::u16string Folded(const std::u16string& value) {
  std::u16string out;
  for (size_t i = 0; i < value.size();) {
    if (!IsAsciiSpace(value[i])) {
      out.push_back(value[i++]);
      continue;
    }
    while (i < value.size() && IsAsciiSpace(value[i])) ++i;
    if (!out.empty()) out.push_back(u' ');
  }
  return out;
}

// Same names, attributes and children; values equal once folded (exactly equal when fold is false).
bool SameTree(const CXmlElement& a, const CXmlElement& b, bool fold) {
  auto same = [fold](const std::u16string& x, const std::u16string& y) { return (fold ? Folded(x) : x) == y; };
  if (a.name != b.name || !same(a.value, b.value) || a.Attributes().size() != b.Attributes().size() ||
      a.Children().size() != b.Children().size()) {
    return false;
  }
  for (size_t i = 0; i < a.Attributes().size(); ++i) {
    const CXmlNode& x = *a.Attributes()[i];
    const CXmlNode& y = *b.Attributes()[i];
    if (x.name != y.name || !same(x.value, y.value) || y.parent != &b || y.kind != CXmlNode::kAttribute) return false;
  }
  for (size_t i = 0; i < a.Children().size(); ++i) {
    if (b.Children()[i]->parent != &b || !SameTree(*a.Children()[i], *b.Children()[i], fold)) return false;
  }
  return true;
}

std::u16string Write(const CXmlElement& element, bool crlf) {
  std::u16string out;
  element.ToString(out, crlf);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto first = XmlParseBytes(data, size);
  if (!first) return 0;
  const std::u16string written = Write(*first, false);
  auto second = XmlParseText(written);
  Require(second != nullptr);
  Require(SameTree(*first, *second, true));

  // From the second reading on, the tree is stable, with or without line breaks and through UTF-8 bytes.
  const std::u16string rewritten = Write(*second, false);
  for (bool crlf : {false, true}) {
    auto third = XmlParseText(Write(*second, crlf));
    Require(third != nullptr && SameTree(*second, *third, false));
  }
  const std::string bytes = ToUtf8(rewritten);
  auto fromBytes = XmlParseBytes(bytes.data(), bytes.size());
  Require(fromBytes != nullptr && Write(*fromBytes, false) == rewritten);
  return 0;
}
