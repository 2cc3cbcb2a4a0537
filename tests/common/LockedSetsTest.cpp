// The locked sets of numbers, ranges and addresses: their operations and the XML they read and write.
#include "common/LockedSets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>

#include "common/AnsiCodec.h"
#include "common/XMLparse/XmlElement.h"

namespace {

using Ints = std::vector<int32_t>;
using Strings = std::vector<std::string>;

// An element tagged tag whose "V" is value, or without "V" when value is null.
std::unique_ptr<CXmlElement> Element(std::u16string tag, const char16_t* value) {
  auto element = std::make_unique<CXmlElement>(nullptr, std::move(tag));
  // A missing "V" and an empty one are separate cases in the tables below, so null must not turn
  // into an empty attribute.
  if (value != nullptr) element->SetAttribute(u"V", std::u16string(value));
  return element;
}

uint32_t Ip(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  const uint8_t bytes[4] = {a, b, c, d};
  uint32_t value;
  std::memcpy(&value, bytes, 4);
  return value;
}

template <typename T>
std::vector<T> Sorted(std::vector<T> list) {
  std::sort(list.begin(), list.end());
  return list;
}

// GetAll promises no order, so the list is sorted before it is compared.
Ints All(const CIntManager& set) {
  Ints list;
  set.GetAll(list);
  return Sorted(list);
}
// Sorted by the number, which need not be the order of the dotted text. Expected lists must go
// through Sorted as well.
std::vector<uint32_t> All(const CIPMangager& set) {
  std::vector<uint32_t> list;
  set.GetAll(list);
  return Sorted(list);
}
// For the sets whose GetAll fills strings: the two range sets, which give "start/end", and
// CStringLib.
template <typename Set>
Strings AllTexts(const Set& set) {
  Strings list;
  set.GetAll(list);
  return Sorted(list);
}

// Pieces of a "V" text, sorted, since a set writes its items in no particular order.
Strings VPieces(const CXmlElement& element, char separator) {
  const std::string text = ToAnsi(element.GetAttribute(u"V"));
  Strings pieces;
  size_t start = 0;
  // An empty text gives no pieces at all; any other text leaves the loop through the break.
  // "21/80" gives "21", then start moves to 3 and "80" is the last piece.
  while (!text.empty()) {
    const size_t next = text.find(separator, start);
    pieces.push_back(text.substr(start, next == std::string::npos ? std::string::npos : next - start));
    if (next == std::string::npos) break;
    start = next + 1;
  }
  return Sorted(pieces);
}

// Written as XML text and parsed again, as a document on the wire or on disk is.
std::unique_ptr<CXmlElement> ThroughText(const CXmlElement& element) {
  std::u16string text;
  element.ToString(text, false);
  return XmlParseText(text);
}

TEST(CriticalLock, IsRecursive) {
  CCriticalLock lock;
  lock.Lock();
  // The same thread takes the lock again, which would hang on a lock that is not recursive.
  lock.Lock();
  lock.Unlock();
  std::atomic<bool> taken{false};
  std::thread other([&] {
    lock.Lock();
    taken = true;
    lock.Unlock();
  });
  // This only gives the other thread a chance to run. It cannot set taken before the second
  // Unlock, however the threads are scheduled.
  std::this_thread::yield();
  EXPECT_FALSE(taken);  // still held once
  lock.Unlock();
  // The join makes sure the other thread has stored its value before it is read.
  other.join();
  EXPECT_TRUE(taken);
}

TEST(IntManager, Operations) {
  CIntManager set;
  set.Add(5);
  set.Add(5);
  set.Add(-1);
  EXPECT_EQ(set.Count(), 2u);
  EXPECT_TRUE(set.Contains(-1));
  set.Remove(-1);
  // Removing a value that is not held does nothing.
  set.Remove(42);
  EXPECT_FALSE(set.Contains(-1));
  Ints list{9};
  set.GetAll(list);
  EXPECT_EQ(list, (Ints{9, 5}));  // appended to, not cleared
  set.RemoveAll();
  EXPECT_EQ(set.Count(), 0u);
}

TEST(IntManager, FromXml) {
  // The values are listed in ascending order because All sorts. 10abc counts as 10, while
  // 99999999999 does not fit 32 bits and gives no value, neither wrapped nor clamped.
  const struct {
    const char16_t* v;
    Ints values;
  } cases[] = {
      {nullptr, {}},
      {u"", {}},
      {u"21/80/8080", {21, 80, 8080}},
      {u"/21/80", {21, 80}},  // one leading separator is skipped
      {u"21/80/", {21, 80}},  // the empty last piece is no value
      {u"1/1/2/1", {1, 2}},
      {u" 7/+8/-9/10abc", {-9, 7, 8, 10}},
      {u"x/0/ /+/-/99999999999/-2147483648", {-2147483647 - 1, 0}},
  };
  for (const auto& c : cases) {
    CIntManager set;
    // The old value must be gone after each load, even when "V" is missing: FromXml replaces the
    // content.
    set.Add(1234);
    EXPECT_TRUE(set.FromXml(Element(u"CIntManager", c.v).get()));
    EXPECT_EQ(All(set), c.values) << (c.v ? ToUtf8(c.v) : "no V");
  }
}

TEST(IntManager, WrongTagChangesNothing) {
  CIntManager set;
  set.Add(3);
  EXPECT_FALSE(set.FromXml(Element(u"CIPMangager", u"1/2").get()));
  // A null element is refused like a wrong tag, before anything is cleared.
  EXPECT_FALSE(set.FromXml(nullptr));
  EXPECT_EQ(All(set), Ints{3});
  EXPECT_TRUE(set.FromXml(Element(u"cintMANAGER", u"4").get()));  // the tag ignores case
  EXPECT_EQ(All(set), Ints{4});
}

TEST(IntManager, ToXml) {
  CIntManager set;
  auto empty = set.ToXml();
  EXPECT_EQ(empty->name, u"CIntManager");
  EXPECT_EQ(empty->parent, nullptr);
  // An empty set still writes its "V". The fallback text in the next check would appear if the
  // attribute were absent.
  EXPECT_NE(empty->FindAttribute(u"V"), nullptr);
  EXPECT_EQ(empty->GetAttribute(u"V", u"missing"), u"");
  for (int v : {21, 80, 8080, -5}) set.Add(v);
  EXPECT_EQ(VPieces(*set.ToXml(), '/'), (Strings{"-5", "21", "80", "8080"}));
}

TEST(IntSectManager, Operations) {
  CIntSectManager set;
  set.Add(1000, 2000);
  set.Add(1000, 3000);  // an existing start keeps its end
  set.Add(-5, -1);
  EXPECT_TRUE(set.Contains(1000));
  EXPECT_FALSE(set.Contains(1500));  // inside a range is not a start
  // The texts are sorted as strings, and '-' comes before the digits.
  EXPECT_EQ(AllTexts(set), (Strings{"-5/-1", "1000/2000"}));
  // Both ends must match for a removal, so the wrong end leaves the range in place.
  EXPECT_FALSE(set.Remove(1000, 3000));
  EXPECT_TRUE(set.Remove(1000, 2000));
  EXPECT_FALSE(set.Remove(1000, 2000));
  std::vector<std::pair<int32_t, int32_t>> ranges;
  set.GetRanges(ranges);
  EXPECT_EQ(ranges, (std::vector<std::pair<int32_t, int32_t>>{{-5, -1}}));
  set.RemoveAll();
  EXPECT_EQ(set.Count(), 0u);
}

TEST(IntSectManager, FromXmlAddsToWhatIsHeld) {
  const struct {
    const char16_t* v;
    Strings ranges;
  } cases[] = {
      {nullptr, {"1/9"}},
      {u"", {"1/9"}},
      {u"1000/2000;3000/3100", {"1/9", "1000/2000", "3000/3100"}},
      {u"1/5;7/8", {"1/9", "7/8"}},                             // the held start keeps its end
      {u"10;20/30/40;50/60;;x/70;80/y;90/", {"1/9", "50/60"}},  // wrong part counts and non-numbers skipped
      {u"/100/200;", {"1/9", "100/200"}},                       // "/100/200" splits as two parts
  };
  for (const auto& c : cases) {
    CIntSectManager set;
    // The held range shows two rules at once: loading does not clear the set, and a loaded "1/5"
    // does not replace the end of 1/9.
    set.Add(1, 9);
    EXPECT_TRUE(set.FromXml(Element(u"CIntSectManager", c.v).get()));
    EXPECT_EQ(AllTexts(set), c.ranges) << (c.v ? ToUtf8(c.v) : "no V");
  }
  CIntSectManager set;
  EXPECT_FALSE(set.FromXml(Element(u"CIntManager", u"1/2").get()));
  EXPECT_EQ(set.Count(), 0u);
}

TEST(IPMangager, FromXml) {
  // An address with a part above 255 is skipped like a host name, and a repeated address is held
  // once.
  const struct {
    const char16_t* v;
    std::vector<uint32_t> addresses;
  } cases[] = {
      {nullptr, {}},
      {u"192.168.0.1/192.168.0.9", {Ip(192, 168, 0, 1), Ip(192, 168, 0, 9)}},
      {u"192.168.0.1/", {Ip(192, 168, 0, 1)}},  // no 255.255.255.255 for the empty piece
      {u"host/1.2.3.256/10.0.0.1/10.0.0.1", {Ip(10, 0, 0, 1)}},
      {u"255.255.255.255", {0xFFFFFFFFu}},  // a literal broadcast address is still an address
  };
  for (const auto& c : cases) {
    CIPMangager set;
    set.Add(Ip(9, 9, 9, 9));
    EXPECT_TRUE(set.FromXml(Element(u"CIPMangager", c.v).get()));
    EXPECT_EQ(All(set), Sorted(c.addresses)) << (c.v ? ToUtf8(c.v) : "no V");
  }
  CIPMangager set;
  set.Add(Ip(9, 9, 9, 9));
  EXPECT_FALSE(set.FromXml(Element(u"CIPManager", u"1.2.3.4").get()));  // the class keeps its odd spelling
  EXPECT_TRUE(set.Contains(Ip(9, 9, 9, 9)));
  // Only one address is held, so the written text does not depend on any order.
  EXPECT_EQ(set.ToXml()->GetAttribute(u"V"), u"9.9.9.9");
}

TEST(IPSectManager, OperationsAndFromXml) {
  CIPSectManager set;
  set.Add(Ip(192, 168, 0, 10), Ip(192, 168, 0, 20));
  // The start is the key here as well, so the second end is ignored.
  set.Add(Ip(192, 168, 0, 10), Ip(192, 168, 0, 99));
  EXPECT_EQ(AllTexts(set), Strings{"192.168.0.10/192.168.0.20"});
  EXPECT_EQ(set.ToXml()->GetAttribute(u"V"), u"192.168.0.10/192.168.0.20");
  // Removal takes the start alone, unlike CIntSectManager, which wants both ends.
  set.Remove(Ip(192, 168, 0, 10));
  EXPECT_FALSE(set.Contains(Ip(192, 168, 0, 10)));

  // Must be gone after the load below: this set is replaced by FromXml, where CIntSectManager is
  // added to.
  set.Add(Ip(1, 1, 1, 1), Ip(1, 1, 1, 2));
  EXPECT_TRUE(set.FromXml(Element(u"CIPSectManager",
                                  u"10.0.0.1/10.0.0.9;10.0.0.1/10.0.0.5;1.2.3.4;a/b;5.5.5.5/x;6.6.6.6/6.6.6.7/8.8.8.8;"
                                  u"255.255.255.255/255.255.255.255")
                              .get()));
  EXPECT_EQ(AllTexts(set), (Strings{"10.0.0.1/10.0.0.9", "255.255.255.255/255.255.255.255"}));
  EXPECT_TRUE(set.FromXml(Element(u"CIPSectManager", nullptr).get()));
  EXPECT_EQ(set.Count(), 0u);
}

TEST(StringLib, AddFromStringAndToString) {
  CStringLib set('/');
  set.AddFromString("");
  EXPECT_EQ(set.Count(), 0u);
  // After the first separator "a//b/" remains, which splits into "a", "", "b" and "". The two
  // empty pieces are one entry, so three are held.
  set.AddFromString("/a//b/");  // leading separator skipped once; empty pieces are entries
  EXPECT_EQ(AllTexts(set), (Strings{"", "a", "b"}));
  std::string out = "x";
  set.ToString(out);  // appends
  // Only the start and the length are fixed, since the entries come in any order. "x", one
  // separator, two letters and the two separators between three entries make 6 characters.
  EXPECT_EQ(out.substr(0, 2), "x/");
  EXPECT_EQ(out.size(), std::string("x//a/b").size());

  CStringLib onlyEmpty;
  onlyEmpty.Add("");
  std::string text;
  onlyEmpty.ToString(text);
  // A single empty entry is written as "/" so that it differs from an empty set. Reading skips
  // that separator, and the empty rest becomes the entry again.
  EXPECT_EQ(text, "/");
  CStringLib back;
  back.AddFromString(text);
  EXPECT_EQ(AllTexts(back), Strings{""});
}

TEST(StringLib, FromXmlKeepsAnsiTextAndItsSeparator) {
  CStringLib set(';');
  EXPECT_EQ(set.Separator(), ';');
  set.Add("old");
  // With ';' as separator "a/b" stays one entry, and Case and case are two because entries are
  // compared exactly.
  EXPECT_TRUE(set.FromXml(Element(u"CStringLib", u"中文;a/b;;Case;case").get()));
  EXPECT_EQ(AllTexts(set), (Strings{"", "Case", "a/b", "case", "\xD6\xD0\xCE\xC4"}));
  EXPECT_TRUE(set.Contains("\xD6\xD0\xCE\xC4"));
  set.Remove("Case");
  EXPECT_FALSE(set.Contains("Case"));
  // An empty "V" gives no entries, not one empty entry.
  EXPECT_TRUE(set.FromXml(Element(u"CStringLib", u"").get()));
  EXPECT_EQ(set.Count(), 0u);
  set.Add("kept");
  EXPECT_FALSE(set.FromXml(Element(u"CIntManager", u"x").get()));
  EXPECT_TRUE(set.Contains("kept"));
}

TEST(LockedSets, XmlRoundTrips) {
  CIntManager ints;
  // The smallest value is written as a subtraction because 2147483648 does not fit an int before
  // the minus sign is applied.
  for (int v : {0, 21, -2147483647 - 1, 2147483647}) ints.Add(v);
  CIntSectManager intRanges;
  intRanges.Add(1000, 2000);
  intRanges.Add(-7, -9);  // nothing checks that the end is not below the start
  CIPMangager addresses;
  for (uint32_t a : {Ip(0, 0, 0, 0), Ip(192, 168, 0, 1), 0xFFFFFFFFu}) addresses.Add(a);
  CIPSectManager addressRanges;
  addressRanges.Add(Ip(10, 0, 0, 1), Ip(10, 0, 0, 200));
  addressRanges.Add(0xFFFFFFFFu, 0u);
  CStringLib strings('/');
  // The words cover an empty entry, characters that XML must escape and Chinese text. None
  // contains '/', which would split it on reading.
  for (const char16_t* word : {u"", u"中文测试", u"sex", u"<&\">", u"游戏"}) strings.Add(ToAnsi(word));

  // The first pass hands the elements over directly and the second goes through XML text, so a
  // failure in the second alone points to writing or parsing the text.
  for (bool viaText : {false, true}) {
    auto pass = [viaText](std::unique_ptr<CXmlElement> element) {
      return viaText ? ThroughText(*element) : std::move(element);
    };
    CIntManager ints2;
    CIntSectManager intRanges2;
    CIPMangager addresses2;
    CIPSectManager addressRanges2;
    CStringLib strings2('/');
    ASSERT_TRUE(ints2.FromXml(pass(ints.ToXml()).get()));
    ASSERT_TRUE(intRanges2.FromXml(pass(intRanges.ToXml()).get()));
    ASSERT_TRUE(addresses2.FromXml(pass(addresses.ToXml()).get()));
    ASSERT_TRUE(addressRanges2.FromXml(pass(addressRanges.ToXml()).get()));
    ASSERT_TRUE(strings2.FromXml(pass(strings.ToXml()).get()));
    EXPECT_EQ(All(ints2), All(ints));
    EXPECT_EQ(AllTexts(intRanges2), AllTexts(intRanges));
    EXPECT_EQ(All(addresses2), All(addresses));
    EXPECT_EQ(AllTexts(addressRanges2), AllTexts(addressRanges));
    EXPECT_EQ(AllTexts(strings2), AllTexts(strings));
  }
}

// A second thread reads the set while this one reloads it between two contents of different sizes:
// it must only ever see one whole content.
template <typename Set>
void ExpectReloadIsNeverHalfFilled(Set& set, const std::u16string& tag, const std::u16string& first, size_t firstCount,
                                   const std::u16string& second, size_t secondCount) {
  const auto a = Element(tag, first.c_str());
  const auto b = Element(tag, second.c_str());
  // The first content is loaded before the reader starts, so the reader never meets the initial
  // empty set.
  ASSERT_TRUE(set.FromXml(a.get()));
  ASSERT_EQ(set.Count(), firstCount);
  std::atomic<bool> done{false};
  std::atomic<int> bad{0}, reads{0};
  std::thread reader([&] {
    // The reader makes at least one read even if all the reloads finish before it gets to run.
    while (!done || reads == 0) {
      // The content is judged by its size alone, so the two sizes must differ. With 400 and 900
      // items, a count such as 650 can only come from a half-filled set.
      const size_t count = set.Count();
      // CIntSectManager is emptied before each reload, since it adds to what it holds.
      const bool emptied = std::is_same_v<Set, CIntSectManager> && count == 0;
      if (count != firstCount && count != secondCount && !emptied) ++bad;
      ++reads;
    }
  });
  for (int i = 0; i < 100; ++i) {
    // Without this the adding set would stay at 900 items: the shorter series repeats the first
    // 400 starts of the longer one, so loading it would change nothing.
    if constexpr (std::is_same_v<Set, CIntSectManager>) set.RemoveAll();
    // Even steps load the second content, so the first reload already changes the size.
    set.FromXml((i % 2 ? a : b).get());
  }
  // Must be set before the join, as the reader would otherwise loop on.
  done = true;
  reader.join();
  EXPECT_EQ(bad, 0) << "of " << reads << " reads of " << ToUtf8(tag);
}

std::u16string Series(size_t count, char16_t separator, const std::function<std::string(size_t)>& item) {
  std::u16string text;
  for (size_t i = 0; i < count; ++i) {
    // Separators go only between items, so no empty piece adds an entry to the string set.
    if (i != 0) text += separator;
    const std::string piece = item(i);
    // Each char is widened as it is, which is right only for ASCII; the item functions below
    // produce nothing else.
    text.append(piece.begin(), piece.end());
  }
  return text;
}

TEST(LockedSets, ReloadSeenFromAnotherThreadIsNeverHalfFilled) {
  auto number = [](size_t i) { return std::to_string(i); };
  // The starts are 0, 10, 20 and so on, all distinct, so the count equals the number of pieces. A
  // repeated start would be dropped.
  auto range = [](size_t i) { return std::to_string(i * 10) + "/" + std::to_string(i * 10 + 5); };
  // The index runs over into the third part because 900 items do not fit one byte: 300 gives
  // 10.0.1.44.
  auto address = [](size_t i) { return "10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256); };
  // A range whose start and end are the same address is enough, since only distinct starts matter
  // for the count.
  auto addressRange = [&](size_t i) { return address(i) + "/" + address(i); };
  auto word = [](size_t i) { return std::string("w").append(std::to_string(i)); };
  {
    CIntManager set;
    ExpectReloadIsNeverHalfFilled(set, u"CIntManager", Series(400, '/', number), 400, Series(900, '/', number), 900);
  }
  {
    CIntSectManager set;
    ExpectReloadIsNeverHalfFilled(set, u"CIntSectManager", Series(400, ';', range), 400, Series(900, ';', range), 900);
  }
  {
    CIPMangager set;
    ExpectReloadIsNeverHalfFilled(set, u"CIPMangager", Series(400, '/', address), 400, Series(900, '/', address), 900);
  }
  {
    CIPSectManager set;
    ExpectReloadIsNeverHalfFilled(set, u"CIPSectManager", Series(400, ';', addressRange), 400,
                                  Series(900, ';', addressRange), 900);
  }
  {
    CStringLib set;
    ExpectReloadIsNeverHalfFilled(set, u"CStringLib", Series(400, '/', word), 400, Series(900, '/', word), 900);
  }
}

}  // namespace
