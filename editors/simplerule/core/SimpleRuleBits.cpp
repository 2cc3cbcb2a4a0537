#include "editors/simplerule/core/SimpleRuleBits.h"

#include <algorithm>
#include <array>

#include "res/ids/SwitchMaskIds.h"

namespace {

// Group boxes by position: 0 内网管理, 1 P2P, 2 HTTP/Telnet/mail, 3 file transfer, 4 chat, 5 games, 6 libraries.
enum { kLan, kP2p, kHttp, kFiles, kChat, kGames, kLibrary };

constexpr std::array<SimpleRuleBox, kSimpleRuleBoxCount> kBoxes = {{
    {0, ids::IDC_SR_DISCONNECT, kLan},
    {1, ids::IDC_SR_BLOCK_REACTIONARY, kLibrary},
    {2, ids::IDC_SR_BLOCK_JOB_SITES, kLibrary},
    {3, ids::IDC_SR_BLOCK_PORTALS, kLibrary},
    {4, ids::IDC_SR_BLOCK_SMTP, kHttp},
    {5, ids::IDC_SR_BLOCK_POP, kHttp},
    {6, ids::IDC_SR_BLOCK_OTHER_GAMES, kGames},
    {7, ids::IDC_SR_BLOCK_CHAT_SITES, kLibrary},
    {8, ids::IDC_SR_BLOCK_HTTP_UPLOAD, kFiles},
    {9, ids::IDC_SR_BLOCK_HTTP_DOWNLOAD, kFiles},
    {10, ids::IDC_SR_BLOCK_FTP_UPLOAD, kFiles},
    {11, ids::IDC_SR_BLOCK_FTP_DOWNLOAD, kFiles},
    {12, ids::IDC_SR_BLOCK_BT, kP2p},
    {13, ids::IDC_SR_BLOCK_SEARCH_ENGINES, kLibrary},
    {14, ids::IDC_SR_BIND_IP_MAC, kLan},
    {15, ids::IDC_SR_BIND_NAME_MAC, kLan},
    {17, ids::IDC_SR_BLOCK_TELNET, kHttp},
    {18, ids::IDC_SR_BLOCK_WEB_POST, kHttp},
    {19, ids::IDC_SR_BLOCK_WEB, kHttp},
    {20, ids::IDC_SR_BLOCK_QQ, kChat},
    {21, ids::IDC_SR_BLOCK_MSN, kChat},
    {22, ids::IDC_SR_BLOCK_ICQ, kChat},
    {23, ids::IDC_SR_BLOCK_YAHOO, kChat},
    {24, ids::IDC_SR_BLOCK_DIRECT_IP, kHttp},
    {26, ids::IDC_SR_BLOCK_SINA_UC, kChat},
    {27, ids::IDC_SR_BLOCK_POPO, kChat},
    {28, ids::IDC_SR_BLOCK_ENTERTAINMENT, kLibrary},
    {29, ids::IDC_SR_BLOCK_FINANCE, kLibrary},
    {30, ids::IDC_SR_BLOCK_CUSTOM_LIBRARY, kLibrary},
    {31, ids::IDC_SR_KEYWORD_FILTER, kLibrary},
    {32, ids::IDC_SR_BLOCK_WEB_MAIL, kHttp},
    {35, ids::IDC_SR_BLOCK_SKYPE, kChat},
    {36, ids::IDC_SR_BLOCK_WANGWANG, kChat},
    {37, ids::IDC_SR_BLOCK_TRADE_MANAGER, kChat},
    {38, ids::IDC_SR_BLOCK_EMULE, kP2p},
    {39, ids::IDC_SR_BLOCK_GNUTELLA, kP2p},
    {40, ids::IDC_SR_BLOCK_GTALK, kChat},
    {41, ids::IDC_SR_BLOCK_PAOPAOTANG, kGames},
    {42, ids::IDC_SR_BLOCK_QQ_GAMES, kGames},
    {43, ids::IDC_SR_BLOCK_POPO_GAMES, kGames},
    {44, ids::IDC_SR_BLOCK_BIANFENG, kGames},
    {45, ids::IDC_SR_BLOCK_LIANZHONG, kGames},
    {46, ids::IDC_SR_BLOCK_HAOFANG, kGames},
    {48, ids::IDC_SR_BLOCK_GAME_LIBRARY, kLibrary},
    {49, ids::IDC_SR_BLOCK_XUNLEI, kP2p},
    {50, ids::IDC_SR_BLOCK_POCO, kP2p},
    {51, ids::IDC_SR_BLOCK_KUGOU, kP2p},
    {52, ids::IDC_SR_BLOCK_KAMENG, kP2p},
    {54, ids::IDC_SR_BLOCK_BAIBAO, kP2p},
    {55, ids::IDC_SR_BLOCK_OTHER_P2P, kP2p},
    {56, ids::IDC_SR_BLOCK_CHINAGAMES, kGames},
    {57, ids::IDC_SR_BLOCK_QQ_FILE_SEND, kFiles},
    {58, ids::IDC_SR_BLOCK_QQ_FILE_RECEIVE, kFiles},
    {59, ids::IDC_SR_BLOCK_MSN_FILE_SEND, kFiles},
    {60, ids::IDC_SR_BLOCK_MSN_FILE_RECEIVE, kFiles},
    {61, ids::IDC_SR_BLOCK_OTHER_FILE_SEND, kFiles},
    {62, ids::IDC_SR_BLOCK_OTHER_FILE_RECEIVE, kFiles},
}};

constexpr uint64_t BoxedBits() {
  uint64_t bits = 0;
  for (const SimpleRuleBox& box : kBoxes) bits |= uint64_t{1} << box.bit;
  return bits;
}

// Bits 16, 25, 33, 34, 47, 53 and 63 have no box.
static_assert(BoxedBits() == ~((uint64_t{1} << 16) | (uint64_t{1} << 25) | (uint64_t{1} << 33) | (uint64_t{1} << 34) |
                               (uint64_t{1} << 47) | (uint64_t{1} << 53) | (uint64_t{1} << 63)));

}  // namespace

std::span<const SimpleRuleBox> SimpleRuleBoxes() { return kBoxes; }

const SimpleRuleBox* FindSimpleRuleBox(int bit) {
  auto it = std::find_if(kBoxes.begin(), kBoxes.end(), [bit](const SimpleRuleBox& box) { return box.bit == bit; });
  return it == kBoxes.end() ? nullptr : &*it;
}

uint64_t SimpleRuleBoxedBits() { return BoxedBits(); }

int64_t ApplySimpleRuleBoxes(int64_t mask, uint64_t boxes) {
  const uint64_t boxed = BoxedBits();
  return static_cast<int64_t>((static_cast<uint64_t>(mask) & ~boxed) | (boxes & boxed));
}
