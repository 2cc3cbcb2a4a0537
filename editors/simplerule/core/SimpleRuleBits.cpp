/*
 * Holds the constant tables that tie mask bits to check boxes, and changes a mask through them.
 * kBoxes gives each box its bit, control id, group box and text; kGroupBoxes gives the group boxes
 * their titles and columns. kLayout joins the two, and both the page functions and
 * ApplySimpleRuleBoxes work from it. The tables are constexpr, so the set of boxed bits is checked
 * while compiling.
 */
#include "editors/simplerule/core/SimpleRuleBits.h"

#include <array>

#include "res/ids/SwitchMaskIds.h"

namespace {

// Group boxes by position: 0 内网管理, 1 P2P, 2 HTTP/Telnet/mail, 3 file transfer, 4 chat, 5 games, 6 libraries.
enum { kLan, kP2p, kHttp, kFiles, kChat, kGames, kLibrary };

// Each box's text is string 61100 + its bit; box 1242 stands hidden in every dialog.
constexpr MaskBox Box(int bit, int id, int groupBox) {
  // Box(12, ..., kP2p) takes the text IDS_SR_BOX_TEXT_FIRST + 12, string 61112. Moving a box to
  // another bit therefore changes its text as well. The last field is true for the one hidden box.
  return {bit, id, groupBox, static_cast<uint32_t>(ids::IDS_SR_BOX_TEXT_FIRST + bit), id == ids::IDC_SR_BLOCK_SKYPE};
}

// The first number is the position in the stored and sent mask, so renumbering an entry changes
// what existing masks mean. The 57 entries and the seven unboxed bits named below make up all 64.
// std::array accepts fewer entries than its size and fills up the rest, so kSimpleRuleBoxCount
// must change together with this list. Bit 63, the sign bit of int64_t, has no box, so a mask made
// from boxes alone is not negative.
constexpr std::array<MaskBox, kSimpleRuleBoxCount> kBoxes = {{
    Box(0, ids::IDC_SR_DISCONNECT, kLan),
    Box(1, ids::IDC_SR_BLOCK_REACTIONARY, kLibrary),
    Box(2, ids::IDC_SR_BLOCK_JOB_SITES, kLibrary),
    Box(3, ids::IDC_SR_BLOCK_PORTALS, kLibrary),
    Box(4, ids::IDC_SR_BLOCK_SMTP, kHttp),
    Box(5, ids::IDC_SR_BLOCK_POP, kHttp),
    Box(6, ids::IDC_SR_BLOCK_OTHER_GAMES, kGames),
    Box(7, ids::IDC_SR_BLOCK_CHAT_SITES, kLibrary),
    Box(8, ids::IDC_SR_BLOCK_HTTP_UPLOAD, kFiles),
    Box(9, ids::IDC_SR_BLOCK_HTTP_DOWNLOAD, kFiles),
    Box(10, ids::IDC_SR_BLOCK_FTP_UPLOAD, kFiles),
    Box(11, ids::IDC_SR_BLOCK_FTP_DOWNLOAD, kFiles),
    Box(12, ids::IDC_SR_BLOCK_BT, kP2p),
    Box(13, ids::IDC_SR_BLOCK_SEARCH_ENGINES, kLibrary),
    Box(14, ids::IDC_SR_BIND_IP_MAC, kLan),
    Box(15, ids::IDC_SR_BIND_NAME_MAC, kLan),
    Box(17, ids::IDC_SR_BLOCK_TELNET, kHttp),
    Box(18, ids::IDC_SR_BLOCK_WEB_POST, kHttp),
    Box(19, ids::IDC_SR_BLOCK_WEB, kHttp),
    Box(20, ids::IDC_SR_BLOCK_QQ, kChat),
    Box(21, ids::IDC_SR_BLOCK_MSN, kChat),
    Box(22, ids::IDC_SR_BLOCK_ICQ, kChat),
    Box(23, ids::IDC_SR_BLOCK_YAHOO, kChat),
    Box(24, ids::IDC_SR_BLOCK_DIRECT_IP, kHttp),
    Box(26, ids::IDC_SR_BLOCK_SINA_UC, kChat),
    Box(27, ids::IDC_SR_BLOCK_POPO, kChat),
    Box(28, ids::IDC_SR_BLOCK_ENTERTAINMENT, kLibrary),
    Box(29, ids::IDC_SR_BLOCK_FINANCE, kLibrary),
    Box(30, ids::IDC_SR_BLOCK_CUSTOM_LIBRARY, kLibrary),
    Box(31, ids::IDC_SR_KEYWORD_FILTER, kLibrary),
    Box(32, ids::IDC_SR_BLOCK_WEB_MAIL, kHttp),
    Box(35, ids::IDC_SR_BLOCK_SKYPE, kChat),
    Box(36, ids::IDC_SR_BLOCK_WANGWANG, kChat),
    Box(37, ids::IDC_SR_BLOCK_TRADE_MANAGER, kChat),
    Box(38, ids::IDC_SR_BLOCK_EMULE, kP2p),
    Box(39, ids::IDC_SR_BLOCK_GNUTELLA, kP2p),
    Box(40, ids::IDC_SR_BLOCK_GTALK, kChat),
    Box(41, ids::IDC_SR_BLOCK_PAOPAOTANG, kGames),
    Box(42, ids::IDC_SR_BLOCK_QQ_GAMES, kGames),
    Box(43, ids::IDC_SR_BLOCK_POPO_GAMES, kGames),
    Box(44, ids::IDC_SR_BLOCK_BIANFENG, kGames),
    Box(45, ids::IDC_SR_BLOCK_LIANZHONG, kGames),
    Box(46, ids::IDC_SR_BLOCK_HAOFANG, kGames),
    Box(48, ids::IDC_SR_BLOCK_GAME_LIBRARY, kLibrary),
    Box(49, ids::IDC_SR_BLOCK_XUNLEI, kP2p),
    Box(50, ids::IDC_SR_BLOCK_POCO, kP2p),
    Box(51, ids::IDC_SR_BLOCK_KUGOU, kP2p),
    Box(52, ids::IDC_SR_BLOCK_KAMENG, kP2p),
    Box(54, ids::IDC_SR_BLOCK_BAIBAO, kP2p),
    Box(55, ids::IDC_SR_BLOCK_OTHER_P2P, kP2p),
    Box(56, ids::IDC_SR_BLOCK_CHINAGAMES, kGames),
    Box(57, ids::IDC_SR_BLOCK_QQ_FILE_SEND, kFiles),
    Box(58, ids::IDC_SR_BLOCK_QQ_FILE_RECEIVE, kFiles),
    Box(59, ids::IDC_SR_BLOCK_MSN_FILE_SEND, kFiles),
    Box(60, ids::IDC_SR_BLOCK_MSN_FILE_RECEIVE, kFiles),
    Box(61, ids::IDC_SR_BLOCK_OTHER_FILE_SEND, kFiles),
    Box(62, ids::IDC_SR_BLOCK_OTHER_FILE_RECEIVE, kFiles),
}};

// Bits 16, 25, 33, 34, 47, 53 and 63 have no box.
static_assert(BoxedBits(kBoxes) ==
              ~((uint64_t{1} << 16) | (uint64_t{1} << 25) | (uint64_t{1} << 33) | (uint64_t{1} << 34) |
                (uint64_t{1} << 47) | (uint64_t{1} << 53) | (uint64_t{1} << 63)));

// The page's three columns: LAN, P2P and HTTP; file transfer and chat; games and libraries. One box to a row
// keeps the page narrow enough to stand whole beside the tree on a 1024-pixel screen.
constexpr std::array<MaskGroupBox, 7> kGroupBoxes = {{
    {ids::IDC_SR_GROUP_LAN, ids::IDS_SR_GROUP_TEXT_FIRST + kLan, 0},
    {ids::IDC_SR_GROUP_P2P, ids::IDS_SR_GROUP_TEXT_FIRST + kP2p, 0},
    {ids::IDC_SR_GROUP_HTTP, ids::IDS_SR_GROUP_TEXT_FIRST + kHttp, 0},
    {ids::IDC_SR_GROUP_FILES, ids::IDS_SR_GROUP_TEXT_FIRST + kFiles, 1},
    {ids::IDC_SR_GROUP_CHAT, ids::IDS_SR_GROUP_TEXT_FIRST + kChat, 1},
    {ids::IDC_SR_GROUP_GAMES, ids::IDS_SR_GROUP_TEXT_FIRST + kGames, 2},
    {ids::IDC_SR_GROUP_LIBRARY, ids::IDS_SR_GROUP_TEXT_FIRST + kLibrary, 2},
}};

// A box names its group box by position, so the enum, kGroupBoxes and the title strings must keep
// one order: kChat is 4, the fifth entry, with the title IDS_SR_GROUP_TEXT_FIRST + 4.
constexpr MaskLayout kLayout{kBoxes, kGroupBoxes, 1};

}  // namespace

// The reference is to a constant that lives as long as the program, so callers may keep it.
const MaskLayout& SimpleRuleLayout() { return kLayout; }

// With bits 0 and 16 set in mask (65537) and only bit 12 set in boxes (4096), the result is 69632:
// bit 0 is cleared, bit 12 is set, and bit 16 stays because it has no box.
int64_t ApplySimpleRuleBoxes(int64_t mask, uint64_t boxes) { return ApplyMaskBoxes(kLayout, mask, boxes); }
