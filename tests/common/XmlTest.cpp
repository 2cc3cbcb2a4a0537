// The XML document model, reader and writer: the dialect's round trips, escapes, limits and malformed input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "FailingAlloc.h"
#include "common/AnsiCodec.h"
#include "common/XMLparse/XmlElement.h"

namespace {

// Tests compare trees through this text, since names, spelling, attribute order, values and child
// order all show in it.
std::u16string Write(const CXmlElement& element, bool crlf = false) {
  std::u16string out;
  element.ToString(out, crlf);
  return out;
}

// The writer's one-line form, or "null" when the text does not parse.
std::string ParseAndWrite(std::u16string_view text) {
  // The word "null" cannot be mistaken for a document, because written text starts with '<'. UTF-8
  // keeps failure messages readable.
  auto root = XmlParseText(text);
  return root ? ToUtf8(Write(*root)) : "null";
}

using namespace std::literals;

struct RoundTripCase {
  std::u16string_view input;
  // A view made from a plain literal ends at the first zero unit. The row whose result holds
  // U+0000 therefore uses the sv suffix, which keeps the full length.
  std::u16string_view written;  // ToString without line breaks
};

// Each input reads to the tree that the writer shows as `written`.
const RoundTripCase kRoundTrips[] = {
    {u"<a/>", u"<a/>"},
    {u"<a />", u"<a/>"},
    {u"<a></a>", u"<a/>"},
    {u"<a/ >", u"<a/>"},
    {u"<  a>x</a>", u"<a>x</a>"},
    {u"  \r\n\t<a/>trailing <junk", u"<a/>"},
    {u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><!-- one --><!-- two --><!DOCTYPE a SYSTEM \"a.dtd\">\r\n"
     u"<!-- three --><a><b/><!-- between --><c/></a>",
     u"<a><b/><c/></a>"},
    {u"<A:b_1 x:Y_2=\"1\"/>", u"<A:b_1 x:Y_2=\"1\"/>"},
    {u"<a x=\"1\" X=\"2\"/>", u"<a X=\"2\"/>"},
    {u"<a x=\"1\"y='2'z = \"3\" />", u"<a x=\"1\" y=\"2\" z=\"3\"/>"},
    {u"<a v=\"  a   b  \"/>", u"<a v=\"a b \"/>"},
    {u"<a v='say \"hi\"' w=\"it's\"/>", u"<a v=\"say &quot;hi&quot;\" w=\"it&apos;s\"/>"},
    {u"<a>one<b/>two</a>", u"<a><b/>one two</a>"},
    {u"<a>one <b/> two <c/>three</a>", u"<a><b/><c/>one two three</a>"},
    {u"<a>\r\n  <b>t</b>\r\n  <c/>\r\n</a>", u"<a><b>t</b><c/></a>"},
    {u"<a>x\t\r\ny\u3000\u3000z\u00A0</a>", u"<a>x y z </a>"},
    {u"<a>\u00A0\u2003x</a>", u"<a>x</a>"},
    {u"<a>&#20013;&#20013u;\u4E2D</a>", u"<a>&#20013u;&#20013u;&#20013u;</a>"},
    {u"<a v=\"&#20013u;\"/>", u"<a v=\"&#20013u;\"/>"},
    {u"<a>&#65601;&#65 no semicolon</a>", u"<a>AA</a>"},
    {u"<a>&#66junk;c</a>", u"<a>Bc</a>"},
    {u"<a>&AMP;&Lt;&gt;&QUOT;&apos;x&nbsp;y&foo;&amp</a>", u"<a>&amp;&lt;&gt;&quot;&apos;x y&amp;foo;&amp;amp</a>"},
    {u"<a>x&</a>", u"<a>x</a>"},
    {u"<a>x&#</a>", u"<a>x</a>"},
    {u"<a>&#0;\u0001\u007F</a>", u"<a>\u0000\u0001\u007F</a>"sv},
    {u"<a>&#55357;&#56832;</a>", u"<a>&#55357u;&#56832u;</a>"},
    {u"<\u4E2D\u6587 \u5C5E\u6027=\"\u503C\"/>", u"<\u4E2D\u6587 \u5C5E\u6027=\"&#20540u;\"/>"},
    {u"<a><b><c><d>deep</d></c></b><e/></a>", u"<a><b><c><d>deep</d></c></b><e/></a>"},
    {u"<a v=\"a&lt;b\">x &gt; y</a>", u"<a v=\"a&lt;b\">x &gt; y</a>"},
    {u"<a v='<raw>'>></a>", u"<a v=\"&lt;raw&gt;\">&gt;</a>"},
};

TEST(XmlRoundTrip, DocumentsReadWriteAndReadAgainToTheSameTree) {
  for (const RoundTripCase& c : kRoundTrips) {
    SCOPED_TRACE(ToUtf8(c.input));
    // Some rows need arithmetic. A reference keeps its low 16 bits: 65601 - 65536 = 65, so
    // "&#65601;" is 'A'. Digits are read up to the first other character, and the rest is skipped
    // through the ';' or, without one, to the end of the text: "&#66junk;c" gives "Bc". An unknown
    // name such as "&foo;" keeps its ampersand as plain text.
    auto root = XmlParseText(c.input);
    ASSERT_NE(root, nullptr);
    const std::u16string written = Write(*root);
    // Whitespace runs shrink to one space and leading ones vanish. Text around children is joined
    // into one value written after them, so "one<b/>two" becomes "<b/>one two". Of two attributes
    // that differ in case, the later one wins with its own spelling.
    EXPECT_EQ(ToUtf8(written), ToUtf8(c.written));
    // The written form, with or without line breaks, reads back to the same tree.
    for (bool crlf : {false, true}) {
      // The line breaks the writer adds must not turn into text. They stand where the reader drops
      // whitespace, before a child or at the start of a value, so both forms read alike.
      auto again = XmlParseText(Write(*root, crlf));
      ASSERT_NE(again, nullptr) << crlf;
      EXPECT_EQ(ToUtf8(Write(*again)), ToUtf8(written)) << crlf;
    }
  }
}

TEST(XmlRoundTrip, TreeBuiltInCodeKeepsEveryValueExactly) {
  auto root = std::make_unique<CXmlElement>(nullptr, u"CRule");
  // Mixes characters above ASCII, all five markup characters, the last 16-bit unit and a character
  // that needs a surrogate pair. U+1F600 is stored as D83D DE00, so it is written as the two
  // references 55357 and 56832.
  const std::u16string awkward = u"\u9ED8\u8BA4\u7EC4 <&>\"' \uFFFF\U0001F600";
  root->SetAttribute(u"RI", awkward);
  // A new attribute given null is stored with an empty value and is still written.
  root->SetAttribute(u"Empty", nullptr);
  auto* child = root->AddChild(std::make_unique<CXmlElement>(nullptr, u"FS"));
  child->SetValue(u"text");
  root->SetValue(u"after");

  const std::u16string written = Write(*root);
  EXPECT_EQ(ToUtf8(written),
            "<CRule RI=\"&#40664u;&#35748u;&#32452u; &lt;&amp;&gt;&quot;&apos; &#65535u;&#55357u;"
            "&#56832u;\" Empty=\"\"><FS>text</FS>after</CRule>");
  for (char16_t c : written) EXPECT_LT(c, 0x80);
  // With line breaks on, a break comes before the first child, after each child and after the
  // root's closing tag. None is put between the value and the closing tag, because it would be
  // read back as a trailing space.
  EXPECT_EQ(ToUtf8(Write(*root, true)),
            ToUtf8(written.substr(0, written.find(u"<FS>")) + u"\r\n<FS>text</FS>\r\n" + u"after</CRule>\r\n"));

  auto again = XmlParseText(written);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetAttribute(u"ri"), awkward);
  EXPECT_EQ(Write(*again), written);
}

TEST(XmlEscapes, WriterEscapesMarkupAndEverythingAboveAscii) {
  // The escaped text is appended, so what the string already holds must survive.
  std::u16string out = u"kept:";
  XmlEscape(u"\"&'<>\t\u0001\u007F\u0080\u4E2D\uFFFF", out);
  // Escaping by number starts at 0x80. The tab, U+0001 and U+007F lie below that and pass through
  // raw.
  EXPECT_EQ(ToUtf8(out), ToUtf8(u"kept:&quot;&amp;&apos;&lt;&gt;\t\u0001\u007F&#128u;&#20013u;&#65535u;"));
}

TEST(XmlEscapes, UnescapeDecodesAtMostLengthAndStopsAtHexReferences) {
  const std::u16string text = u"  a &lt;  b&#x41;tail";
  const char16_t* cursor = text.data();
  // The first ten units are "  a &lt;  ". Leading spaces are dropped, the reference becomes one
  // character and the last two spaces shrink to one. The cursor moves by the ten units read, not
  // by the four characters produced.
  EXPECT_EQ(ToUtf8(XmlUnescape(cursor, 10)), "a < ");
  EXPECT_EQ(cursor, text.data() + 10);

  cursor = text.data();
  // A hexadecimal reference ends the decoding early, with the cursor left on its '&'. Comparing
  // the cursor with the expected end is how a caller can tell this from a finished read.
  EXPECT_EQ(ToUtf8(XmlUnescape(cursor, text.size())), "a < b");
  EXPECT_EQ(cursor, text.data() + text.find(u"&#x"));  // the caller sees it stopped short

  const std::u16string reference = u"&#20013u;rest";
  cursor = reference.data();
  // Seven units cover "&#20013" without the "u;" after it. The number still decodes, and the
  // cursor stops at the limit even though the reference goes on.
  EXPECT_EQ(XmlUnescape(cursor, 7), u"\u4E2D");  // no ';' within the length: nothing more is read
  EXPECT_EQ(cursor, reference.data() + 7);
}

TEST(XmlModel, AttributesIgnoreCaseAndKeepTheCallersSpelling) {
  CXmlElement element(nullptr, u"CMachineControl");
  CXmlNode* mi = element.SetAttribute(u"MI", u"1.2.3.4");
  ASSERT_NE(mi, nullptr);
  EXPECT_EQ(mi->kind, CXmlNode::kAttribute);
  EXPECT_EQ(mi->parent, &element);
  // For an attribute that exists, null means "leave the value alone". For one that does not, as
  // with "New" below, null creates it empty.
  EXPECT_EQ(element.SetAttribute(u"mi", nullptr), mi);  // null keeps the value and the first spelling
  EXPECT_EQ(mi->value, u"1.2.3.4");
  EXPECT_EQ(mi->name, u"MI");
  // A changed value goes into the existing node, so pointers returned by earlier calls stay good,
  // and the first spelling "MI" is what gets written.
  EXPECT_EQ(element.SetAttribute(u"Mi", u"5.6.7.8"), mi);
  EXPECT_EQ(element.GetAttribute(u"mI"), u"5.6.7.8");
  EXPECT_EQ(element.SetAttribute(u"New", nullptr)->value, u"");

  EXPECT_EQ(element.FindAttribute(u"absent"), nullptr);
  EXPECT_EQ(element.GetAttribute(u"absent"), u"");
  EXPECT_EQ(element.GetAttribute(u"absent", u"fallback"), u"fallback");
  EXPECT_TRUE(element.IsTag(u"cmachinecontrol"));
  // The whole name has to match; a prefix is not enough.
  EXPECT_FALSE(element.IsTag(u"CMachine"));
  // The static form accepts a null element and answers false, so callers can test a tag without
  // checking the pointer first.
  EXPECT_FALSE(CXmlElement::IsTag(nullptr, u"CMachineControl"));
  EXPECT_EQ(ToUtf8(Write(element)), "<CMachineControl MI=\"5.6.7.8\" New=\"\"/>");
}

TEST(XmlModel, ManyAttributesStayFindableAndDuplicatesCollapse) {
  std::u16string text = u"<a";
  for (int i = 0; i < 40; ++i)
    text += u" n" + FromUtf8(std::to_string(i)) + u"=\"" + FromUtf8(std::to_string(i)) + u"\"";
  // Both names repeat earlier ones, N7 in another case, so the count below stays at 40 while the
  // values become "late" and "last".
  text += u" N7=\"late\" n39='last'/>";
  auto root = XmlParseText(text);
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->Attributes().size(), 40u);
  EXPECT_EQ(root->GetAttribute(u"n0"), u"0");
  EXPECT_EQ(root->GetAttribute(u"n7"), u"late");
  // A duplicate in the document replaces the spelling as well as the value. SetAttribute differs
  // here: it keeps the spelling already stored.
  EXPECT_EQ(root->FindAttribute(u"n7")->name, u"N7");
  EXPECT_EQ(root->GetAttribute(u"N39"), u"last");
  // Setting N20 finds n20 and adds nothing, while "extra" is new, so the total goes from 40 to 41.
  root->SetAttribute(u"N20", u"set");
  root->SetAttribute(u"extra", u"x");
  EXPECT_EQ(root->GetAttribute(u"n20"), u"set");
  EXPECT_EQ(root->GetAttribute(u"EXTRA"), u"x");
  EXPECT_EQ(root->Attributes().size(), 41u);
}

TEST(XmlModel, ChildrenAreOwnedAndIteratedInOrder) {
  CXmlElement root(nullptr, u"root");
  // Position 0 means that no child is left, which is also what ends the loop below.
  EXPECT_EQ(root.GetFirstChildPosition(), 0u);
  EXPECT_EQ(root.AddChild(nullptr), nullptr);
  // AddChild takes ownership, sets the parent and hands back a plain pointer for further work.
  // That pointer is good for as long as the parent keeps the child.
  CXmlElement* first = root.AddChild(std::make_unique<CXmlElement>(nullptr, u"first"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->parent, &root);
  EXPECT_EQ(first->kind, CXmlNode::kElement);
  root.AddChild(std::make_unique<CXmlElement>(nullptr, u"second"));

  CXmlElement other(nullptr, u"other");
  auto owned = std::make_unique<CXmlElement>(&other, u"owned");
  EXPECT_EQ(root.AddChild(std::move(owned)), nullptr);  // it already has a parent
  EXPECT_EQ(root.Children().size(), 2u);

  std::vector<std::u16string> names;
  // GetNextChild returns the child at the position and moves the position on through its reference
  // parameter, so the loop header has no step of its own.
  for (auto position = root.GetFirstChildPosition(); position;) names.push_back(root.GetNextChild(position)->name);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"first", u"second"}));
}

// A parsed tree keeps its nodes in the document's memory; code may still change it like any other tree, and
// what it adds goes with the document.
TEST(XmlModel, ParsedTreeTakesEditsAndFreesThemWithTheRoot) {
  auto root = XmlParseText(
      u"<MachineList><CMachineControl MI=\"old\"><CRule RI=\"1/1\"/></CMachineControl>"
      u"</MachineList>");
  ASSERT_NE(root, nullptr);
  CXmlElement* machine = root->Children()[0];
  machine->SetAttribute(u"mi", u"new value");
  // Twelve new attributes join the parsed MI, which makes 13. Setting "a3" afterwards changes A3
  // and adds none.
  for (int i = 0; i < 12; ++i) machine->SetAttribute(std::u16string(u"A").append(FromUtf8(std::to_string(i))), u"v");
  machine->SetAttribute(u"a3", u"changed");
  machine->Children()[0]->SetName(u"CRuleRenamed");
  machine->Children()[0]->FindAttribute(u"RI")->SetValue(u"2/2");
  machine->SetValue(u"machine text");

  // This subtree is allocated piece by piece, unlike the parsed nodes it joins. Destroying the
  // root has to release both kinds, and the plain pointers machine and added must not be used
  // after that.
  auto built = std::make_unique<CXmlElement>(nullptr, u"Built");
  built->SetAttribute(u"k", u"v");
  built->AddChild(std::make_unique<CXmlElement>(nullptr, u"Inner"));
  CXmlElement* added = machine->AddChild(std::move(built));
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->parent, machine);
  root->AddChild(std::make_unique<CXmlElement>(nullptr, u"Tail"))->SetAttribute(u"x", u"1");

  EXPECT_EQ(machine->Attributes().size(), 13u);
  EXPECT_EQ(machine->GetAttribute(u"A3"), u"changed");
  EXPECT_EQ(machine->FindAttribute(u"MI")->name, u"MI");  // the document's spelling stays
  // Additions come after what was parsed, in the order they were made, and the machine's text
  // follows its children although it was set before Built was added.
  EXPECT_EQ(ToUtf8(Write(*root)),
            "<MachineList><CMachineControl MI=\"new value\" A0=\"v\" A1=\"v\" A2=\"v\" A3=\"changed\" A4=\"v\" "
            "A5=\"v\" A6=\"v\" A7=\"v\" A8=\"v\" A9=\"v\" A10=\"v\" A11=\"v\"><CRuleRenamed RI=\"2/2\"/>"
            "<Built k=\"v\"><Inner/></Built>machine text</CMachineControl><Tail x=\"1\"/></MachineList>");
}

TEST(XmlReader, MalformedDocumentsAreRefused) {
  // Closing tags are strict: same case, and no space on either side of the name, although "<  a>"
  // and "<a/ >" are accepted elsewhere. A hexadecimal reference refuses the whole document,
  // because the decoder stops short at it. CDATA sections, processing instructions inside an
  // element and a declaration in single quotes are refused too. A byte order mark is removed when
  // bytes are read, so in wide text it counts as a stray character.
  const char16_t* const kMalformed[] = {u"",
                                        u"  \r\n\t ",
                                        u"<",
                                        u"<a",
                                        u"<a>",
                                        u"<a>text",
                                        u"<a></A>",
                                        u"<a></ a>",
                                        u"<a></a >",
                                        u"<a-b/>",
                                        u"<a.b/>",
                                        u"<a><b></a>",
                                        u"<a x=1/>",
                                        u"<a x=\"1/>",
                                        u"<a x='1\"/>",
                                        u"<a x/>",
                                        u"<a =\"1\"/>",
                                        u"<a/ x>",
                                        u"<a>&#x41;</a>",
                                        u"<a v=\"&#x41;\"/>",
                                        u"<a v=\"a&#;\"/>",
                                        u"<a><![CDATA[x]]></a>",
                                        u"<a><?pi x?></a>",
                                        u"<a><!-- open </a>",
                                        u"<?xml version=\"1.0\" <a/>",
                                        u"<!-- open <a/>",
                                        u"<!DOCTYPE a",
                                        u"<!DOCTYPE a><!-- open",
                                        u"<?xml version='1.0'?><a/>",
                                        u"</a>",
                                        u"text<a/>",
                                        u"\uFEFF<a/>"};
  for (const char16_t* text : kMalformed) {
    EXPECT_EQ(ParseAndWrite(text), "null") << ToUtf8(text);
  }
}

TEST(XmlReader, DeclarationIsRequiredOnlyWhenAsked) {
  EXPECT_EQ(XmlParseText(u"<a/>", true), nullptr);
  EXPECT_NE(XmlParseText(u"<a/>", false), nullptr);
  // Whitespace may come before the declaration, even when one is required.
  EXPECT_NE(XmlParseText(u" <?xml version=\"1.0\"?><a/>", true), nullptr);
}

TEST(XmlReader, NameCharactersAreLettersDigitsColonAndUnderscore) {
  struct Case {
    char16_t character;
    bool accepted;
  };
  // Latin, Greek, Cyrillic, Arabic-Indic digit, kana, CJK, Hangul and full-width letters are in; the
  // multiplication sign, the euro sign, a combining accent, the ideographic space, a surrogate, private use
  // and the replacement character are out.
  const Case kCases[] = {
      {u'9', true},    {u'Z', true},    {0x00C4, true},  {0x00B2, true},  {0x03A9, true},
      {0x0436, true},  {0x0663, true},  {0x3042, true},  {0x4E2D, true},  {0xAC00, true},
      {0xFF21, true},  {u'-', false},   {u'.', false},   {0x00D7, false}, {0x20AC, false},
      {0x0301, false}, {0x3000, false}, {0xD83D, false}, {0xE000, false}, {0xFFFD, false},
  };
  for (const Case& c : kCases) {
    // The character under test stands second, after a plain letter, so the cases say what may
    // follow in a name and not what may begin one. 0x00B2, a superscript two, is accepted as well.
    const std::u16string name = u"a"s + c.character;
    auto root = XmlParseText(u"<" + name + u"/>");
    // The cast makes the stream print the unit as a hexadecimal number.
    EXPECT_EQ(root != nullptr, c.accepted) << std::hex << static_cast<int>(c.character);
    if (root) {
      EXPECT_EQ(root->name, name);
    }
  }
}

// Names of one length with the same first and last unit are compared unit by unit wherever they differ,
// start tags against closing tags too, in wide text and in bytes alike.
TEST(XmlReader, NamesDifferingInOneUnitStayApart) {
  // The names run from 2 to 16 units and differ near the start, in the middle or next to the end.
  // The fifth document returns to its first name after a similar one, and the sixth repeats a name
  // with different attributes. Each is already in the writer's own form, so the output must equal
  // the input.
  const char16_t* const kDocuments[] = {
      u"<r><abc/><axc/></r>",
      u"<r><abcdefxz/><abcdefyz/></r>",
      u"<r><abcdefgh1z/><abcdefgh2z/></r>",
      u"<r><abcdefghijz/><abcdefghiyz/></r>",
      u"<r><abcdefghijklmnxz/><abcdefghijklmnyz/><abcdefghijklmnxz/></r>",
      u"<r><ab x=\"1\"/><ab/><ab y=\"2\"/></r>",
  };
  for (const char16_t* text : kDocuments) {
    EXPECT_EQ(ParseAndWrite(text), ToUtf8(text));
    const std::u16string wide(text);
    // Each unit is narrowed to one byte, which loses nothing because these documents are plain
    // ASCII.
    const std::string bytes(wide.begin(), wide.end());
    auto root = XmlParseBytes(bytes.data(), bytes.size());
    EXPECT_EQ(root ? ToUtf8(Write(*root)) : "null", ParseAndWrite(text));
  }
  // Here the tags differ in the last unit alone, at lengths 2, 8, 10 and 17, with one pair nested
  // inside another element. Matching just the start of a name would let them through.
  const char16_t* const kMismatched[] = {u"<ab></ac>", u"<abcdefgh></abcdefgi>", u"<abcdefghij></abcdefghik>",
                                         u"<abcdefghijklmnopq></abcdefghijklmnopr>", u"<r><abcdefgh></abcdefgx></r>"};
  for (const char16_t* text : kMismatched) {
    EXPECT_EQ(ParseAndWrite(text), "null") << ToUtf8(text);
    const std::u16string wide(text);
    const std::string bytes(wide.begin(), wide.end());
    EXPECT_EQ(XmlParseBytes(bytes.data(), bytes.size()), nullptr) << bytes;
  }
}

TEST(XmlReader, ExhaustedMemoryGivesNullAndFreesWhatWasBuilt) {
  const std::u16string document =
      u"<r a=\"\u4E2D\u6587 long enough to need memory\"><c x='1'>text</c><c/>"
      u"<CBandWidthManager><FS FT=\"0\" FV=\"0/1/2000/4000/0/300/100/300/8\"/>"
      u"</CBandWidthManager></r>";
  // Parsed before any allocation is made to fail, so it is the complete tree to compare with.
  const std::u16string expected = Write(*XmlParseText(document));
  // The second function judges results that are not null: a tree that does come back must be the
  // whole document, not the part built before memory ran out.
  const long nulls = failalloc::CountNullResults(
      [&] { return XmlParseText(document); }, [&](const CXmlElement& root, long) { return Write(root) == expected; });
  // Each allocation that fails gives null.
  EXPECT_EQ(nulls, failalloc::CountAllocations([&] { XmlParseText(document); }));
  // Without this lower bound the comparison above would also hold for zero allocations and prove
  // nothing.
  EXPECT_GT(nulls, 2);
}

// The count includes the root: 2 levels give "<e><e></e></e>".
std::u16string Nested(int levels) {
  std::u16string text;
  for (int i = 0; i < levels; ++i) text += u"<e>";
  for (int i = 0; i < levels; ++i) text += u"</e>";
  return text;
}

TEST(XmlReader, NestingDeeperThanTheLimitIsRefused) {
  auto deepest = XmlParseText(Nested(kXmlMaxDepth));
  ASSERT_NE(deepest, nullptr);
  // Starts at 1 for the root and adds one for each step down to the element without children, so
  // it counts levels just as Nested does.
  int levels = 1;
  for (const CXmlElement* e = deepest.get(); !e->Children().empty(); e = e->Children().front()) ++levels;
  EXPECT_EQ(levels, kXmlMaxDepth);

  // One level more is well formed and is refused for its depth alone.
  EXPECT_EQ(XmlParseText(Nested(kXmlMaxDepth + 1)), nullptr);
  // These tags are not closed, so null is due in any case. What matters is that the answer comes
  // without going 200000 levels down, which could use up the stack.
  std::u16string hostile;
  for (int i = 0; i < 200000; ++i) hostile += u"<e>";
  EXPECT_EQ(XmlParseText(hostile), nullptr);
}

// In UTF-8 this text has characters of one, two, three and four bytes, and in UTF-16 the last of
// them is a surrogate pair, so each decoder meets its different lengths.
const char16_t kDocument[] = u"<?xml version=\"1.0\"?><r a=\"\u4E2D\u6587\"><c>\u00E9t\u00E9 \U0001F600</c></r>";

// Puts the byte order mark first and then each 16-bit unit. 0x4E2D becomes 2D 4E in little-endian
// order and 4E 2D in big-endian order. The halves of a surrogate pair are written as separate
// units.
std::string Utf16Bytes(std::u16string_view text, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t c : text) {
    char low = static_cast<char>(c & 0xFF), high = static_cast<char>(c >> 8);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

std::vector<std::string> EncodedDocuments() {
  const std::string utf8 = ToUtf8(kDocument);
  return {utf8, "\xEF\xBB\xBF" + utf8, Utf16Bytes(kDocument, false), Utf16Bytes(kDocument, true),
          Utf16Bytes(kDocument, false) + "\x41"};  // an odd last byte is ignored
}

TEST(XmlBytes, EveryEncodingGivesTheSameTree) {
  // The expected tree comes from the wide text, which passes through no byte decoder.
  const std::string expected = ParseAndWrite(kDocument);
  ASSERT_NE(expected, "null");
  for (const std::string& bytes : EncodedDocuments()) {
    auto root = XmlParseBytes(bytes.data(), bytes.size());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(ToUtf8(Write(*root)), expected);
  }
  EXPECT_EQ(XmlParseBytes(nullptr, 0), nullptr);
  // A mark with nothing after it is an empty document, and so refused.
  EXPECT_EQ(XmlParseBytes("\xFF\xFE", 2), nullptr);
  EXPECT_EQ(XmlParseBytes("\xEF\xBB\xBF", 3), nullptr);
  const std::string marked = "\xEF\xBB\xBF<a/>";
  EXPECT_NE(XmlParseBytes(marked.data(), marked.size()), nullptr);
}

// ASCII bytes are read straight from the buffer: every document must read exactly as its wide text does.
TEST(XmlBytes, AsciiBytesReadAsTheirWideText) {
  std::vector<std::u16string> documents;
  for (const RoundTripCase& c : kRoundTrips) documents.emplace_back(c.input);
  const char16_t* const kMore[] = {
      u"<a>x\u000B\u000Cy\u0085</a>",
      u"<a v=\"\u0000\"/>",
      u"<a>&#x41;</a>",
      u"<a>&#</a >",
      u"<a></A>",
      u"<a x=1/>",
      u"<a x='1\"/>",
      u"<a><![CDATA[x]]></a>",
      u"<a><!-- open </a>",
      u"<!DOCTYPE a><!-- open",
      u"<a b=\"1\" B='2' c=\"3\"/>",
      u"<CBandWidthManager><FS FT=\"0\" FV=\"0/1/2000/4000/0/300/100/300/8 and a longer tail\"/></CBandWidthManager>",
      u"<a>0123456789abcdef0123456789abcdef&amp;0123456789abcdef\t\t0123456789abcdef0123456789</a>"};
  for (const char16_t* text : kMore) documents.emplace_back(text);
  // The zero unit is added with an explicit count, because a string built from a plain pointer
  // ends at its first zero.
  documents.push_back(u"<a>"s + std::u16string(1, u'\0') + u"x</a>");
  for (const std::u16string& text : documents) {
    // Narrowing below keeps the low byte alone, so a document with any unit from 0x80 up would
    // turn into another text and is left out.
    if (std::any_of(text.begin(), text.end(), [](char16_t c) { return c >= 0x80; })) continue;
    const std::string bytes(text.begin(), text.end());
    SCOPED_TRACE(bytes);
    auto root = XmlParseBytes(bytes.data(), bytes.size());
    // Refusals have to agree too: where the wide text gives "null", the bytes must as well.
    EXPECT_EQ(root ? ToUtf8(Write(*root)) : "null", ParseAndWrite(text));
  }
}

// Repeats the exhausted memory check on a document in plain ASCII, which is read directly from the
// byte buffer and so may allocate at other points than wide text does.
TEST(XmlBytes, ExhaustedMemoryWhileReadingBytesGivesNull) {
  const std::string document =
      "<r a=\"long enough to need memory\"><c x='1'>text</c><c/>"
      "<CBandWidthManager><FS FT=\"0\" FV=\"0/1/2000/4000/0/300/100/300/8\"/>"
      "</CBandWidthManager></r>";
  const std::u16string expected = Write(*XmlParseBytes(document.data(), document.size()));
  // Counts the runs that ended in null. It must equal the number of allocations in an undisturbed
  // parse, so that no failed allocation is passed over in silence.
  const long nulls =
      failalloc::CountNullResults([&] { return XmlParseBytes(document.data(), document.size()); },
                                  [&](const CXmlElement& root, long) { return Write(root) == expected; });
  EXPECT_EQ(nulls, failalloc::CountAllocations([&] { XmlParseBytes(document.data(), document.size()); }));
  EXPECT_GT(nulls, 2);
}

class XmlFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the name it chose over the X characters, so the pattern has to be a string
    // that can be changed, and it is copied to dir_ afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "xmltest-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Returns the path of a new file holding the bytes. A size above the number of bytes extends it
  // with zeros, and the default of 0 leaves it as written.
  std::string Make(const std::string& name, const std::string& bytes, uint64_t size = 0) {
    const std::string path = (dir_ / name).string();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is resized or read.
    std::ofstream(path, std::ios::binary) << bytes;
    // Grown sparsely, so that large files cost nothing to make.
    if (size > bytes.size()) std::filesystem::resize_file(path, size);
    return path;
  }

  std::filesystem::path dir_;
};

TEST_F(XmlFile, ReadsEveryEncodingAndRefusesWhatCannotBeOpened) {
  const std::string expected = ParseAndWrite(kDocument);
  int n = 0;
  for (const std::string& bytes : EncodedDocuments()) {
    auto root = XmlParseFile(Make("doc" + std::to_string(n++) + ".xml", bytes));
    ASSERT_NE(root, nullptr) << n;
    EXPECT_EQ(ToUtf8(Write(*root)), expected);
  }
  EXPECT_EQ(XmlParseFile((dir_ / "missing.xml").string()), nullptr);
  // On Linux a folder can be opened for reading, so a successful open is not enough to accept a
  // path.
  EXPECT_EQ(XmlParseFile(dir_.string()), nullptr);
  EXPECT_EQ(XmlParseFile(Make("empty.xml", "")), nullptr);
}

TEST_F(XmlFile, AFifoIsRefusedWithoutWaitingForAWriter) {
  const std::string fifo = (dir_ / "pipe.xml").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for reading normally blocks until a writer appears, so the parse runs on a
  // thread of its own and the test can stop waiting after ten seconds.
  auto parsed = std::async(std::launch::async, [&] { return XmlParseFile(fifo); });
  if (parsed.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    // Let the open go on, so that the test can end.
    const int writer = ::open(fifo.c_str(), O_WRONLY);
    ::close(writer);
    // The writer has to be opened before this return. The future from std::async waits for its
    // task when destroyed, so a reader still blocked would hang the test here.
    FAIL() << "the open waited for a writer";
  }
  EXPECT_EQ(parsed.get(), nullptr);
}

TEST_F(XmlFile, SizeLimitIsTwentyMebibytes) {
  // The root element comes first; the zero bytes after it are never examined. UTF-16 keeps decoding cheap.
  const std::string start = Utf16Bytes(u"<a v=\"1\"/>", false);
  // A file of exactly the limit is accepted. The zeros after the root do no harm, because reading
  // ends with the root element.
  auto exact = XmlParseFile(Make("exact.xml", start, kXmlMaxFileSize));
  ASSERT_NE(exact, nullptr);
  EXPECT_EQ(exact->GetAttribute(u"v"), u"1");
  // The same document in a file one byte longer is refused, so the size of the file decides and
  // not the length of the XML in it.
  EXPECT_EQ(XmlParseFile(Make("over.xml", start, kXmlMaxFileSize + 1)), nullptr);
}

}  // namespace
