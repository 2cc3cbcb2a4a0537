// Feeds arbitrary text as the "V" attribute of each locked set, then checks that what was read survives
// being written and read back, as an element and (white space aside) as XML text.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/AnsiCodec.h"
#include "common/LockedSets.h"
#include "common/XMLparse/XmlCharClass.h"
#include "common/XMLparse/XmlElement.h"

namespace {

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "SetsFuzz: %s\n", what);
    std::abort();
  }
}

template <typename Set>
auto Items(const Set& set) {
  if constexpr (std::is_same_v<Set, CIntManager>) {
    std::vector<int32_t> list;
    set.GetAll(list);
    std::sort(list.begin(), list.end());
    return list;
  } else if constexpr (std::is_same_v<Set, CIPMangager>) {
    std::vector<uint32_t> list;
    set.GetAll(list);
    std::sort(list.begin(), list.end());
    return list;
  } else {
    std::vector<std::string> list;
    set.GetAll(list);
    std::sort(list.begin(), list.end());
    return list;
  }
}

template <typename Set>
void Check(const std::u16string& tag, const std::u16string& value, Set first, Set again, Set viaText) {
  CXmlElement element(nullptr, tag);
  element.SetAttribute(u"V", value);
  Require(first.FromXml(&element), "read refused its own tag");
  const auto items = Items(first);
  Require(items.size() == first.Count(), "count differs from the items");

  const auto written = first.ToXml();
  Require(written != nullptr && CXmlElement::IsTag(written.get(), tag), "written element has another tag");
  Require(again.FromXml(written.get()), "read of the written element refused");
  Require(Items(again) == items, "element round trip changed the items");

  std::u16string text;
  written->ToString(text, false);
  const auto parsed = XmlParseText(text);
  Require(parsed != nullptr, "written XML text does not parse");
  Require(viaText.FromXml(parsed.get()), "read of the parsed element refused");
  // The reader folds white space in attribute values, so only values without it must come back whole.
  const std::u16string v = written->GetAttribute(u"V");
  if (std::none_of(v.begin(), v.end(), XmlIsSpace)) {
    Require(Items(viaText) == items, "text round trip changed the items");
  }
}

void CheckAll(const std::u16string& value) {
  Check<CIntManager>(u"CIntManager", value, {}, {}, {});
  Check<CIntSectManager>(u"CIntSectManager", value, {}, {}, {});
  Check<CIPMangager>(u"CIPMangager", value, {}, {}, {});
  Check<CIPSectManager>(u"CIPSectManager", value, {}, {}, {});
  Check<CStringLib>(u"CStringLib", value, CStringLib('/'), CStringLib('/'), CStringLib('/'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckAll(FromUtf8(bytes));
  // The same bytes as raw UTF-16, so that lone surrogates and every code unit reach the ANSI conversion.
  std::u16string raw(size / 2, u'\0');
  std::memcpy(raw.data(), data, raw.size() * 2);
  CheckAll(raw);
  return 0;
}
