// The input rules of the value-input dialogs, without windows: lengths, forbidden characters, case, the "www."
// cut, mail domains, ports and address ranges, and the boxes each refusal shows.
#include "editors/values/core/ValueChecks.h"

#include <gtest/gtest.h>

#include <string>

#include "common/AnsiCodec.h"
#include "common/TextHelpers.h"
#include "res/ids/SharedIds.h"
#include "res/ids/ValueDlgIds.h"

namespace {

// Runs the input rules as plain function calls: a typed text goes in, and out come the id of the
// box to show, or 0, and the cleaned value. The text rules share one entry point, CheckValueText,
// which a kind selects, so most tests are tables passed to ExpectTextCases. Ports, port ranges and
// address ranges have functions of their own but report in the same way. Mail domains are refused
// with kMail, the other text kinds with kText.
constexpr uint32_t kText = ids::IDS_BAD_NAME, kMail = ids::IDS_VALUE_BAD_MAIL, kPort = ids::IDS_BAD_PORT;
constexpr ValueTextKind kRule = ValueTextKind::kRuleName, kExt = ValueTextKind::kFileExtension,
                        kWord = ValueTextKind::kKeyWord, kSite = ValueTextKind::kSite,
                        kDomain = ValueTextKind::kMailDomain;

uint32_t Ip(const char* dotted) { return *ParseIp(dotted); }

std::u16string Repeat(std::u16string_view piece, size_t count) {
  std::u16string text;
  for (size_t i = 0; i < count; ++i) text += piece;
  return text;
}

// One row of a text table. The value is compared only when box is 0, so refused rows leave it
// empty.
struct TextCase {
  ValueTextKind kind;
  std::u16string typed;
  uint32_t box;          // 0: accepted
  std::u16string value;  // what an accepted text gives
};

// The output starts with a marker text, so a check that cleared or partly wrote it before refusing
// would be noticed. The trace names the kind and the typed text, because the expectations are
// shared by all rows.
void ExpectTextCases(std::initializer_list<TextCase> cases) {
  for (const TextCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(c.kind) << " \"" << ToUtf8(c.typed) << '"');
    std::u16string value = u"before";
    EXPECT_EQ(CheckValueText(c.kind, c.typed, value), c.box);
    EXPECT_EQ(value, c.box == 0 ? c.value : u"before");  // a refusal hands nothing back
  }
}

TEST(ValueChecks, LengthsCountUtf16Characters) {
  // This text is 2 + 28 = 30 characters long. It is accepted and one more b is refused, so the
  // rows below set the mail-domain limit at 30 characters.
  const std::u16string domain60 = u"a." + Repeat(u"b", 28);
  ExpectTextCases({
      {kWord, Repeat(u"a", 60), 0, Repeat(u"a", 60)},
      {kWord, Repeat(u"a", 61), kText, {}},
      {kWord, Repeat(u"中", 60), 0, Repeat(u"中", 60)},  // 120 ANSI bytes, 60 characters
      {kWord, Repeat(u"中", 61), kText, {}},
      {kWord, u"", kText, {}},
      {kRule, Repeat(u"a", 60), 0, Repeat(u"a", 60)},
      {kRule, Repeat(u"a", 61), kText, {}},
      {kRule, u"", kText, {}},
      {kExt, Repeat(u"a", 10), 0, Repeat(u"a", 10)},
      {kExt, Repeat(u"a", 11), kText, {}},
      {kExt, u"", kText, {}},
      {kSite, Repeat(u"a", 100), 0, Repeat(u"a", 100)},
      {kSite, Repeat(u"a", 101), kText, {}},
      {kSite, u"", kText, {}},
      {kDomain, domain60, 0, domain60},
      {kDomain, domain60 + u"b", kMail, {}},
      {kDomain, u"a.", kMail, {}},
  });
}

// Lower-casing belongs to acceptance: the dialogs get back the changed text, not the typed one.
// Sites are the exception among the five kinds.
TEST(ValueChecks, OnlyAToZIsLowerCasedAndSitesKeepTheirCase) {
  ExpectTextCases({
      {kWord, u"MiXeD", 0, u"mixed"},
      {kRule, u"Rule One", 0, u"rule one"},
      {kExt, u"EXE", 0, u"exe"},
      {kDomain, u"Mail.Example.COM", 0, u"mail.example.com"},
      {kSite, u"News.Example.COM", 0, u"News.Example.COM"},
      {kWord, u"ΣAB", 0, u"Σab"},  // a Greek capital of the code page keeps its case
  });
}

TEST(ValueChecks, EachKindRefusesItsOwnCharacters) {
  // Whether rule names, extensions, key words, sites and mail domains refuse the character.
  struct Row {
    // A true flag means that this kind refuses the character. The '%' row is refused by none of
    // the five and shows that the surrounding text is acceptable by itself.
    char16_t c;
    bool rule, ext, word, site, domain;
  };
  const Row rows[] = {
      {u'\\', true, true, true, true, false},   {u'/', true, true, true, true, true},
      {u'<', true, true, true, true, false},    {u'>', true, true, true, true, false},
      {u'\t', true, true, true, true, false},   {u'\n', true, true, true, true, false},
      {u'?', true, true, true, true, false},    {u'\r', false, true, true, true, false},
      {u'#', true, true, true, true, false},    {u'(', false, false, true, true, false},
      {u'*', true, true, true, true, false},    {u'!', false, true, true, true, false},
      {u'"', true, false, false, false, false}, {u'.', false, true, false, false, false},
      {u',', false, true, false, false, false}, {u'%', false, false, false, false, false},
  };
  for (const Row& row : rows) {
    // The character sits in the middle, and the text ends in "c.d" so that the mail domain has its
    // required dot. For '(' the text is "ab(c.d", which rule names and mail domains accept while
    // key words and sites refuse it.
    const std::u16string text = std::u16string(u"ab") + row.c + u"c.d";
    SCOPED_TRACE(testing::Message() << "character " << static_cast<int>(row.c));
    std::u16string value;
    EXPECT_EQ(CheckValueText(kRule, text, value), row.rule ? kText : 0);
    // Extensions refuse a dot, so they get just the first four characters, such as "ab(c". The
    // full text would be refused for its dot in every row.
    EXPECT_EQ(CheckValueText(kExt, text.substr(0, 4), value), row.ext ? kText : 0);
    EXPECT_EQ(CheckValueText(kWord, text, value), row.word ? kText : 0);
    EXPECT_EQ(CheckValueText(kSite, text, value), row.site ? kText : 0);
    EXPECT_EQ(CheckValueText(kDomain, text, value), row.domain ? kMail : 0);
  }
}

TEST(ValueChecks, ASiteLosesALowerCaseWwwPrefixAndMustStillBeThreeLong) {
  ExpectTextCases({
      {kSite, u"www.abc", 0, u"abc"},
      {kSite, u"www.ab", kText, {}},
      {kSite, u"www.", kText, {}},
      {kSite, u"WWW.abc", 0, u"WWW.abc"},
      {kSite, u"www.www.abc", 0, u"www.abc"},  // cut once
      {kSite, u"abc.example.com", 0, u"abc.example.com"},
      {kSite, u"ab", 0, u"ab"},  // the three-character rule is for what follows a cut prefix
      {kSite, u"www.a(b", kText, {}},
  });
}

// A dot alone is not enough, as "a." is refused in the length test above; "a.b" is the shortest
// domain accepted here.
TEST(ValueChecks, AMailDomainNeedsADotAndNoSlash) {
  ExpectTextCases({
      {kDomain, u"abc", kMail, {}},
      {kDomain, u"a/b.com", kMail, {}},  // a domain set splits at '/': this would come back as two entries
      {kDomain, u"a.b", 0, u"a.b"},
      {kDomain, u"ab", kMail, {}},
      {kDomain, u"A.B", 0, u"a.b"},
  });
}

// The rows are otherwise acceptable, so the code page must be the reason for each refusal. The
// site, for example, keeps three characters after its prefix is cut, and the mail domain has its
// dot.
TEST(ValueChecks, TextTheCodePageCannotHoldIsRefusedNotStoredWithQuestionMarks) {
  ExpectTextCases({
      {kWord, u"a\u0E01b", kText, {}},
      {kRule, u"rule\U0001F600", kText, {}},
      {kExt, u"\u0E01", kText, {}},
      {kSite, u"www.\u0E01\u0E01\u0E01", kText, {}},
      {kDomain, u"a.\u0E01", kMail, {}},
      {kWord, u"中文", 0, u"中文"},
  });
}

// Reading skips leading blanks and stops at the first character that is no digit, so " 8080" gives
// 8080 and "80abc" gives 80. Text without a number reads as 0, which is out of range.
TEST(ValueChecks, PortsAreReadAsTheCLibraryReadsThemAndMustBe1To65535) {
  const struct {
    std::u16string_view typed;
    uint32_t box;
    int32_t port;
  } cases[] = {
      {u"0", kPort, 0},     {u"65536", kPort, 0}, {u"4294967376", kPort, 0},  // 2^32 + 80, never 80
      {u"", kPort, 0},      {u"abc", kPort, 0},   {u"-80", kPort, 0},        {u"1", 0, 1},
      {u"65535", 0, 65535}, {u"80abc", 0, 80},    {u" 8080", 0, 8080},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.typed));
    // No accepted port can be -7, so finding it afterwards proves that a refusal left the output
    // alone.
    int32_t port = -7;
    EXPECT_EQ(CheckPort(c.typed, port), c.box);
    EXPECT_EQ(port, c.box == 0 ? c.port : -7);
  }
}

// Equal ends are a valid range of one port. A reversed range shows the same box as a port out of
// range.
TEST(ValueChecks, APortRangeHoldsBothEndsInOrder) {
  const struct {
    std::u16string_view start, end;
    uint32_t box;
  } cases[] = {
      {u"80", u"80", 0},    {u"1", u"65535", 0},      {u"81", u"80", kPort},
      {u"0", u"80", kPort}, {u"80", u"65536", kPort}, {u"80", u"4294967376", kPort},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.start) + "-" + ToUtf8(c.end));
    int32_t first = -1, last = -1;
    EXPECT_EQ(CheckPortRange(c.start, c.end, first, last), c.box);
    if (c.box == 0) {
      EXPECT_EQ(first, LeadingNumber(c.start));
      EXPECT_EQ(last, LeadingNumber(c.end));
    } else {
      // Neither end may be written on refusal, not even a good start: "80" to "65536" leaves both
      // at -1.
      EXPECT_EQ(first, -1);
      EXPECT_EQ(last, -1);
    }
  }
}

TEST(ValueChecks, AnAddressRangeIsComparedInHostOrder) {
  const struct {
    const char* start;
    const char* end;
    uint32_t box;
  } cases[] = {
      {"10.0.0.5", "10.0.0.5", 0},
      {"10.0.0.255", "10.0.1.0", 0},
      {"10.0.1.0", "10.0.0.255", ids::IDS_RANGE_REVERSED},
      {"0.0.0.1", "255.0.0.0", 0},  // reversed if compared as the bytes lie in memory
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckAddressRange(Ip(c.start), Ip(c.end)), c.box) << c.start << '-' << c.end;
  }
}

TEST(ValueChecks, TheAddressQuestionAndTheSubnet) {
  EXPECT_EQ(AddAddressQuestion(u"10.0.0.5"), u"您确定要添 10.0.0.5 吗?");
  EXPECT_FALSE(IsSubnetAccepted(u"0.0.0.0"));
  EXPECT_FALSE(IsSubnetAccepted(u""));
  EXPECT_TRUE(IsSubnetAccepted(u"192.168.0.0"));
  EXPECT_TRUE(IsSubnetAccepted(u"255.255.255.255"));
}

}  // namespace
