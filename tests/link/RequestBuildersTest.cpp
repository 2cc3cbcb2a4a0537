// Every request builder: its type, header words and exact field list, read back through a parser.
#include <gtest/gtest.h>

#include <functional>

#include "common/AnsiCodec.h"
#include "common/PurViewManager.h"
#include "common/XMLparse/XmlElement.h"
#include "link/MessageTypes.h"
#include "link/RequestComposer.h"
#include "tests/support/PacketTestUtil.h"

namespace {

// The ids differ from one another and from the service value 1 that many cases expect, so a
// builder that puts one in the wrong header word fails the comparison.
constexpr uint32_t kUserId = 5;
constexpr uint32_t kSessionId = 77;
// An address word keeps its first octet in the lowest byte: 0xC0 is 192, 0xA8 is 168, then 0x00
// and 0x01.
constexpr uint32_t kIp = 0x0100A8C0;   // 192.168.0.1
constexpr uint32_t kIp2 = 0xFE00A8C0;  // 192.168.0.254
const std::u16string kMac = u"00:1A:2B:3C:4D:5E";

// Built on the first call and then shared by the builders and by XmlText, so both sides of a
// comparison start from the same element. The non-ASCII attribute value makes a wrong text
// encoding show up.
const CXmlElement& Element() {
  static const std::unique_ptr<CXmlElement> element = [] {
    auto e = std::make_unique<CXmlElement>(nullptr, u"CS");
    e->SetAttribute(u"CT", u"3");
    e->SetAttribute(u"CV", u"词/word");
    return e;
  }();
  return *element;
}

// Gives the value expected in an "xml" field: the element as UTF-16 text, converted to UTF-8.
// Plain text fields such as "gname" are expected in GBK instead, so the two encodings must not be
// swapped.
std::string XmlText() {
  std::u16string text;
  Element().ToString(text, false);
  return ToUtf8(text);
}

// One row of the table: `build` fills the packet string and returns its length, and the rest is
// what the decoded packet must hold. `service` is compared with m_dwService and `account1` with
// AccountWord(0). Fields are compared as a whole list, so order, repeats and extra entries all
// count.
struct BuilderCase {
  const char* name;
  std::function<size_t(CRequestComposer&, std::string&)> build;
  uint32_t type;
  uint32_t service;
  uint32_t account1;
  FieldList fields;
};

// Three header patterns recur in the rows. User requests carry service 1 and the user id in the
// first account word, session commands carry the session id as service and a zero account word,
// and direct packs leave both at zero. The lambdas run after this function has returned, so they
// may use namespace constants and literals but must not refer to the locals below.
std::vector<BuilderCase> Cases() {
  // Two GBK bytes for each character. The builders get the same name as a UTF-16 literal, so a
  // match proves that they convert it.
  const std::string gbk = "\xBB\xFA\xC6\xF7";  // "机器"
  const std::string mac = "00:1A:2B:3C:4D:5E";
  // Stands for a request that is only a header; the comparison then fails if the builder adds any
  // field.
  const FieldList none;
  using C = CRequestComposer;
  using S = std::string;
  return {
      {"AddMachine",
       [&](C& c, S& o) { return c.ComposeAddMachine(kUserId, kIp, kMac, u"机器", 3, o); },
       18,
       1,
       kUserId,
       {{"ip", "192.168.0.1"}, {"mac", mac}, {"host", gbk}, {"gid", "3"}}},
      {"ModifyMachine",
       [](C& c, S& o) { return c.ComposeModifyMachine(kUserId, 2, kIp, kIp2, kMac, "pc-1", "mark", o); },
       21,
       1,
       kUserId,
       {{"rtype", "2"},
        {"ip", "192.168.0.1"},
        {"bip", "192.168.0.254"},
        {"mac", mac},
        {"host", "pc-1"},
        {"uhost", "mark"}}},
      {"DeleteMachine",
       [](C& c, S& o) { return c.ComposeDeleteMachine(kUserId, kIp, kMac, o); },
       34,
       1,
       kUserId,
       {{"ip", "192.168.0.1"}, {"mac", mac}}},
      {"GetMachineList", [](C& c, S& o) { return c.ComposeGetMachineList(kUserId, o); }, 38, 1, kUserId, none},
      {"GetOnlineList", [](C& c, S& o) { return c.ComposeGetOnlineList(kUserId, o); }, 48, 1, kUserId, none},
      {"GetNoBlockIps", [](C& c, S& o) { return c.ComposeGetNoBlockIps(kUserId, o); }, 52, 1, kUserId, none},
      {"AddNoBlockIp",
       [](C& c, S& o) { return c.ComposeAddNoBlockIp(kUserId, kIp, o); },
       55,
       1,
       kUserId,
       {{"ip", "192.168.0.1"}}},
      {"RemoveNoBlockIp",
       [](C& c, S& o) { return c.ComposeRemoveNoBlockIp(kUserId, kIp2, o); },
       58,
       1,
       kUserId,
       {{"ip", "192.168.0.254"}}},
      {"GetIdleRanges", [](C& c, S& o) { return c.ComposeCommand(MSG_GET_IDLE_RANGES, kUserId, o); }, 70, 1, kUserId,
       none},
      {"IdleRangesDirectPack",
       [](C& c, S& o) {
         FieldList list;
         AddXmlField(Element(), list);
         // PackMessage is called without a Compose method around it, and the composer's session id
         // is not applied: service and account word are both expected to be 0.
         return c.PackMessage(list, o, MSG_IDLE_RANGES);
       },
       71,
       0,
       0,
       {{"xml", XmlText()}}},
      {"GetGroupList", [](C& c, S& o) { return c.ComposeGetGroupList(kUserId, o); }, 82, 1, kUserId, none},
      {"GetGlobalRule", [](C& c, S& o) { return c.ComposeGetGlobalRule(kUserId, o); }, 85, 1, kUserId, none},
      {"GetGroupRules", [](C& c, S& o) { return c.ComposeGetGroupRules(kUserId, o); }, 88, 1, kUserId, none},
      {"AddGroup", [](C& c, S& o) { return c.ComposeAddGroup(kUserId, u"机器", o); }, 98, 1, kUserId, {{"gname", gbk}}},
      {"DeleteGroup",
       [](C& c, S& o) { return c.ComposeDeleteGroup(kUserId, 12, o); },
       114,
       1,
       kUserId,
       {{"gid", "12"}}},
      {"RenameGroup",
       [](C& c, S& o) { return c.ComposeRenameGroup(kUserId, 12, u"Lab", o); },
       130,
       1,
       kUserId,
       {{"gid", "12"}, {"gname", "Lab"}}},
      {"MoveMachine",
       [](C& c, S& o) { return c.ComposeMoveMachine(kUserId, u"192.168.0.9", kMac, 0, -1, o); },
       134,
       1,
       kUserId,
       {{"ip", "192.168.0.9"}, {"mac", mac}, {"fgid", "0"}, {"tgid", "-1"}}},
      {"DeleteGroupMachines",
       [](C& c, S& o) { return c.ComposeDeleteGroupMachines(kUserId, 4, o); },
       137,
       1,
       kUserId,
       {{"gid", "4"}}},
      {"ContentFilterRule",
       [](C& c, S& o) { return c.ComposeContentFilterRule(kUserId, 4, Element(), o); },
       139,
       1,
       kUserId,
       {{"gid", "4"}, {"xml", XmlText()}}},
      {"AddIpRange",
       [](C& c, S& o) { return c.ComposeAddIpRange(kUserId, kIp, kIp2, 6, o); },
       258,
       1,
       kUserId,
       {{"stip", "192.168.0.1"}, {"eip", "192.168.0.254"}, {"gid", "6"}}},
      {"MachineRuleDirectPack",
       [](C& c, S& o) {
         // The same key appears twice on purpose: both entries must survive, in this order, rather
         // than the second replacing the first.
         return c.PackMessage({{"srule", "1/2"}, {"srule", "3/4"}}, o, MSG_SET_MACHINE_RULE);
       },
       272,
       0,
       0,
       {{"srule", "1/2"}, {"srule", "3/4"}}},
      {"SimpleRuleWholeNetwork",
       [](C& c, S& o) { return c.ComposeSimpleRule(kUserId, 50, -1, -1, o); },
       274,
       1,
       kUserId,
       {{"rtype", "50"}, {"rid", "255.255.255.255"}, {"rvalue", "-1"}}},
      {"SimpleRuleGroup",
       [](C& c, S& o) { return c.ComposeSimpleRule(kUserId, 20, 5, 0x123456789, o); },
       274,
       1,
       kUserId,
       {{"rtype", "20"}, {"rid", "5.0.0.0"}, {"rvalue", "4886718345"}}},
      {"AdvancedRule",
       [](C& c, S& o) { return c.ComposeAdvancedRule(kUserId, 20, 7, Element(), o); },
       278,
       1,
       kUserId,
       {{"rtype", "20"}, {"rid", "7"}, {"xml", XmlText()}}},
      {"LibrariesLoaded", [](C& c, S& o) { return c.ComposeLibrariesLoaded(kUserId, o); }, 4368, 1, kUserId, none},
      {"EventRegistration", [](C& c, S& o) { return c.ComposeEventRegistration(kUserId, o); }, 4384, 1, kUserId, none},
      {"ResetBoundIps", [](C& c, S& o) { return c.ComposeSessionCommand(MSG_RESET_BOUND_IPS, o); }, 4385, kSessionId, 0,
       none},
      {"GetLibrary",
       [](C& c, S& o) { return c.ComposeGetLibrary(kUserId, 3, o); },
       5024,
       1,
       kUserId,
       {{"libtype", "3"}}},
      {"AddLibraryWord",
       [](C& c, S& o) { return c.ComposeAddLibraryWord(kUserId, 2, "\xB4\xCA", o); },
       5032,
       1,
       kUserId,
       {{"libtype", "2"}, {"kvalue", "\xB4\xCA"}}},
      {"RemoveLibraryWord",
       [](C& c, S& o) { return c.ComposeRemoveLibraryWord(kUserId, 2, "word", o); },
       5040,
       1,
       kUserId,
       {{"libtype", "2"}, {"kvalue", "word"}}},
      {"GetSettings", [](C& c, S& o) { return c.ComposeSessionCommand(MSG_GET_SETTINGS, o); }, 5045, kSessionId, 0,
       none},
      {"SetSettings",
       [](C& c, S& o) { return c.ComposeSettingsXml(Element(), kUserId, o); },
       5048,
       1,
       kUserId,
       {{"xml", XmlText()}}},
      {"GetUsers", [](C& c, S& o) { return c.ComposeSessionCommand(MSG_GET_USERS, o); }, 5052, kSessionId, 0, none},
      {"GetPortDefine", [](C& c, S& o) { return c.ComposeSessionCommand(MSG_GET_PORT_DEFINE, o); }, 5054, kSessionId, 0,
       none},
      {"ExportSettings",
       [](C& c, S& o) { return c.ComposeExportSettings(kUserId, u"D:\\ZAVODE\\LibPath", o); },
       5056,
       1,
       kUserId,
       {{"path", "D:\\ZAVODE\\LibPath"}}},
      {"ImportSettings",
       [](C& c, S& o) { return c.ComposeImportSettings(kUserId, u"C:\\ZAVODE\\LibPath", o); },
       5057,
       1,
       kUserId,
       {{"path", "C:\\ZAVODE\\LibPath"}}},
      {"StopService", [](C& c, S& o) { return c.ComposeSessionCommand(MSG_STOP_SERVICE, o); }, 5059, kSessionId, 0,
       none},
      {"RestartServer", [](C& c, S& o) { return c.ComposeSessionCommand(MSG_RESTART_SERVER, o); }, 5060, kSessionId, 0,
       none},
      {"RestoreFactoryRules", [](C& c, S& o) { return c.ComposeSessionCommand(MSG_RESTORE_FACTORY_RULES, o); }, 5061,
       kSessionId, 0, none},
      {"GetAccounts", [](C& c, S& o) { return c.ComposeSessionCommand(MSG_GET_ACCOUNTS, o); }, 5062, kSessionId, 0,
       none},
  };
}

// Checks the header parts common to every request. The header is read straight from the packet
// bytes, so these checks do not rest on the parser that produced `decoded`.
void ExpectRequestHeader(const std::string& packet, const PacketHeader& decoded) {
  const PacketHeader wire = PacketHeader::Read(Bytes(packet));
  EXPECT_EQ(wire.m_dwMagic, kPacketMagic);
  EXPECT_EQ(wire.AccountWord(1), 0u);
  EXPECT_EQ(wire.m_dwIp, 0u);
  EXPECT_EQ(std::vector<uint8_t>(Bytes(packet) + 24, Bytes(packet) + 34), std::vector<uint8_t>(10, 0))
      << "MAC and flags are zero in requests";
  // The cast to a signed type makes a time with its top bit set fail as negative; an unsigned
  // comparison would accept it.
  EXPECT_GT(static_cast<int64_t>(wire.m_Time), 0);
  // The length counts only what follows the header, not the header itself.
  EXPECT_EQ(wire.m_dwBodyLength, packet.size() - kPacketHeaderSize);
  // Ties the two readings together: the parser must report the same time as the raw bytes.
  EXPECT_EQ(decoded.m_Time, wire.m_Time);
}

// One composer serves all rows, so a row also fails if an earlier build leaves something behind
// that changes it. An ASSERT ends the whole loop, not just the current row, and the trace gives
// the name of the row that stopped it.
TEST(RequestBuildersTest, EveryBuilderGivesItsTypeHeaderAndFields) {
  CRequestComposer composer;
  composer.SetSessionUserId(kSessionId);
  for (const BuilderCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    // Builders must replace the old content. If one appended instead, the five bytes of "stale"
    // would stay at the front and the packet would not decode as expected.
    std::string packet = "stale";
    const size_t length = c.build(composer, packet);
    ASSERT_EQ(length, packet.size());
    const auto decoded = Decode(packet);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->header.m_dwType, c.type);
    EXPECT_EQ(decoded->header.m_dwService, c.service);
    EXPECT_EQ(decoded->header.AccountWord(0), c.account1);
    EXPECT_EQ(decoded->fields, c.fields);
    ExpectRequestHeader(packet, decoded->header);
  }
}

// Builds a login from a rights record, then parses the packet and the XML inside it to show that
// name and password arrive unchanged.
TEST(RequestBuildersTest, LoginHasAllZeroHeaderWordsAndCarriesTheRightsRecord) {
  CPurViewManager rights;
  rights.SetUserName("admin");
  // The caller shortens the 32-digit digest to its first 20 characters; the attribute read back at
  // the end must be exactly those 20.
  rights.SetPassword(std::string("5eb65d433a752f20d1da4eb86c784c8a").substr(0, 20));  // MD5 of "secret"
  rights.m_nUserId = 9;
  const auto element = rights.ToXml();
  ASSERT_TRUE(element);

  CRequestComposer composer;
  composer.SetSessionUserId(kSessionId);  // a known session id changes nothing in the login
  std::string packet;
  ASSERT_GT(composer.ComposeLogin(*element, "COMPANY.SIEVEMARK.6.6", packet), 0u);
  const auto decoded = Decode(packet);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->header.m_dwType, 2u);
  // The 26 bytes at offsets 8 to 33 must all be zero. They end with the ten MAC and flag bytes
  // that ExpectRequestHeader checks from offset 24.
  EXPECT_EQ(std::vector<uint8_t>(Bytes(packet) + 8, Bytes(packet) + 34), std::vector<uint8_t>(26, 0));
  ExpectRequestHeader(packet, decoded->header);

  ASSERT_EQ(decoded->fields.size(), 2u);
  EXPECT_EQ(decoded->fields[0].key, "xml");
  EXPECT_EQ(decoded->fields[1], (Field{"versions", "COMPANY.SIEVEMARK.6.6"}));
  // A reference into `decoded`, which therefore has to stay alive while the XML is parsed.
  const std::string& xml = decoded->fields[0].value;
  const auto back = XmlParseBytes(xml.data(), xml.size());
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->IsTag(u"CPurViewManager"));
  EXPECT_EQ(back->GetAttribute(u"m_pszPassWord"), u"5ea36710231779d00c85");
  EXPECT_EQ(back->GetAttribute(u"m_pszUserName"), u"admin");
}

// Until a session id is set the service word is 0. The id is taken when a command is composed, so
// setting it to 12 affects the next packet, even with the composer and the string reused.
TEST(RequestBuildersTest, SessionCommandsFollowTheSessionUserId) {
  CRequestComposer composer;
  std::string packet;
  composer.ComposeSessionCommand(MSG_GET_USERS, packet);
  EXPECT_EQ(PacketHeader::Read(Bytes(packet)).m_dwService, 0u);
  composer.SetSessionUserId(12);
  composer.ComposeSessionCommand(MSG_GET_USERS, packet);
  EXPECT_EQ(PacketHeader::Read(Bytes(packet)).m_dwService, 12u);
}

}  // namespace

namespace {

// A direct pack of machine masks marks every machine it carries, so that no reply older than it undoes any.
TEST(RequestBuildersTest, MachineMaskPacksMarkEachMachineTheyCarry) {
  // Each message type is paired with the part it edits, because marks are looked up by part as
  // well as by address.
  for (const auto& [type, part] : {std::pair{MSG_SET_MACHINE_RULE, EditedPart::kMachineSwitchMask},
                                   std::pair{MSG_SET_BACKUP_RULE, EditedPart::kMachineBackupMask}}) {
    SCOPED_TRACE(type);
    CRequestComposer composer;
    // Takes a mark before the pack, standing for a reply that arrived before the edit. Taken after
    // PackMessage, it would no longer be older than the edit and the two positive checks would
    // lose their meaning.
    const uint64_t before = composer.Edits().Arrive(0);
    std::string packet;
    ASSERT_NE(composer.PackMessage(
                  {{"srule", "00:1A:2B:3C:4D:5E/192.168.0.1/7"}, {"srule", "00:1A:2B:3C:4D:5F/192.168.0.254/-7"}},
                  packet, type),
              0u);
    EXPECT_TRUE(composer.Edits().Predates(before, part, kIp));
    EXPECT_TRUE(composer.Edits().Predates(before, part, kIp2));
    EXPECT_FALSE(composer.Edits().Predates(before, part, 0x0200A8C0));
  }
}

}  // namespace
