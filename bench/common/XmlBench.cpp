// Reading and writing a policy document of 10,000 machine elements, beside pugixml on the same bytes.
//
// Where the reader's time goes (perf, release build, the policy document): 65% in the element parser itself, which
// on one machine's document is mostly the byte-by-byte checks of name characters (8%), finding each name among
// the names already read (10%), skipping blanks (5%), the scan of attribute values for characters that need
// decoding (7%) and widening the values into the UTF-16 texts the elements hold; then 10% handing the attributes
// to the element, 6% the check that the bytes are ASCII, 5% the scan for the next special character in text, and
// 2% each constructing elements and growing their node lists. pugixml parses its own copy in place and keeps
// UTF-8, so the UTF-16 texts and the elements' own allocations are work it does not do; on a quiet machine the
// reader ran at 0.79 of its speed on the policy document and 0.67 on one machine.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <cstdio>
#include <memory>
#include <string>

#include "common/AnsiCodec.h"
#include "common/XMLparse/XmlElement.h"

namespace {

constexpr int kMachines = 10000;
constexpr int kTrafficTypes = 16;

std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// One machine as the server sends it: "MI", then its own rule set with "RI" and the 16 bandwidth slots.
std::unique_ptr<CXmlElement> MachineElement(int n) {
  char text[160];
  const int group = n % 100;
  std::snprintf(text, sizeof text, "10.%d.%d.%d/00:1A:%02X:%02X:%02X:%02X/10.%d.%d.%d/%d/0/%d/0/", n >> 16 & 255,
                n >> 8 & 255, n & 255, n >> 24 & 255, n >> 16 & 255, n >> 8 & 255, n & 255, n >> 16 & 255, n >> 8 & 255,
                n & 255, group, n % 97 == 0 ? 1 : 0);
  // Half the machine names are Chinese, as on a typical site, so the writer's character references show.
  std::u16string mi = Wide(text) + (n % 2 ? u"\u8D22\u52A1\u90E8-PC" : u"WORKSTATION-") + Wide(std::to_string(n)) +
                      u"/" + (n % 3 ? u"" : u"\u5F20\u4E09");
  auto machine = std::make_unique<CXmlElement>(nullptr, u"CMachineControl");
  machine->SetAttribute(u"MI", mi);

  auto rule = std::make_unique<CXmlElement>(nullptr, u"CRule");
  std::snprintf(text, sizeof text, "1/1/%lld/1033103318040309816/0/iprule", static_cast<long long>(n) * 7919);
  rule->SetAttribute(u"RI", Wide(text));
  auto bandwidth = std::make_unique<CXmlElement>(nullptr, u"CBandWidthManager");
  for (int type = 0; type < kTrafficTypes; ++type) {
    auto slot = std::make_unique<CXmlElement>(nullptr, u"FS");
    slot->SetAttribute(u"FT", Wide(std::to_string(type)));
    std::snprintf(text, sizeof text, "%d/1/2000/4000/%d/300/100/300/8", (n + type) % 5 == 0 ? 1 : 0, type % 4);
    slot->SetAttribute(u"FV", Wide(text));
    bandwidth->AddChild(std::move(slot));
  }
  rule->AddChild(std::move(bandwidth));
  machine->AddChild(std::move(rule));
  return machine;
}

const CXmlElement& PolicyTree() {
  static const std::unique_ptr<CXmlElement> root = [] {
    auto list = std::make_unique<CXmlElement>(nullptr, u"MachineList");
    for (int n = 0; n < kMachines; ++n) list->AddChild(MachineElement(n));
    return list;
  }();
  return *root;
}

// The document as it travels: one element per line, UTF-8 (all ASCII, since the writer escapes the rest).
const std::string& PolicyBytes() {
  static const std::string bytes = [] {
    std::u16string text;
    PolicyTree().ToString(text, true);
    return ToUtf8(text);
  }();
  return bytes;
}

// One machine per document, the way the server's machine-list replies carry them.
const std::string& MachineBytes() {
  static const std::string bytes = [] {
    std::u16string text;
    MachineElement(12345)->ToString(text, false);
    return ToUtf8(text);
  }();
  return bytes;
}

using Document = const std::string& (*)();

void BM_XmlParseBytes(benchmark::State& state, Document document) {
  const std::string& bytes = document();
  for (auto _ : state) {
    auto root = XmlParseBytes(bytes.data(), bytes.size());
    if (!root) state.SkipWithError("document did not read");
    benchmark::DoNotOptimize(root.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK_CAPTURE(BM_XmlParseBytes, policy, PolicyBytes)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_XmlParseBytes, one_machine, MachineBytes);

// The reader alone, without the UTF-8 decoding.
void BM_XmlParseText(benchmark::State& state) {
  const std::string& bytes = PolicyBytes();
  const std::u16string text = FromUtf8(bytes);
  for (auto _ : state) {
    auto root = XmlParseText(text);
    if (!root) state.SkipWithError("document did not read");
    benchmark::DoNotOptimize(root.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_XmlParseText)->Unit(benchmark::kMillisecond);

void BM_PugixmlParse(benchmark::State& state, Document document) {
  const std::string& bytes = document();
  for (auto _ : state) {
    pugi::xml_document tree;
    if (!tree.load_buffer(bytes.data(), bytes.size())) state.SkipWithError("pugixml did not read the document");
    benchmark::DoNotOptimize(tree.first_child());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK_CAPTURE(BM_PugixmlParse, policy, PolicyBytes)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PugixmlParse, one_machine, MachineBytes);

// The writer appends to the caller's string; a fresh string per document also measures how the allocator
// grows a 20 MB string, which depends on what ran before. Both are shown.
void BM_XmlWrite(benchmark::State& state, bool freshString) {
  const CXmlElement& root = PolicyTree();
  std::u16string out;
  size_t written = 0;
  for (auto _ : state) {
    if (freshString) {
      std::u16string().swap(out);
    } else {
      out.clear();
    }
    root.ToString(out, true);
    written = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * written));
}
BENCHMARK_CAPTURE(BM_XmlWrite, into_fresh_string, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_XmlWrite, into_reused_string, false)->Unit(benchmark::kMillisecond);

}  // namespace
