#include "editors/backup/core/BackupRuleBits.h"

#include <array>
#include <initializer_list>

#include "res/ids/BackupRuleIds.h"

namespace {

// Group boxes by position: 0 chat, web and Telnet, 1 P2P, 2 games, 3 mail and forums, 4 files.
enum { kChat, kP2p, kGames, kMail, kFiles };

struct Row {
  int bit;
  int id;
  int groupBox;
};

constexpr Row kRows[] = {
    {0, ids::IDC_BR_QQ_FILE_SEND, kFiles},
    {2, ids::IDC_BR_QQ_FILE_RECEIVE, kFiles},
    {3, ids::IDC_BR_QQ_GAMES, kGames},
    {4, ids::IDC_BR_SMTP, kMail},
    {5, ids::IDC_BR_POP, kMail},
    {8, ids::IDC_BR_HTTP_UPLOAD, kFiles},
    {9, ids::IDC_BR_HTTP_DOWNLOAD, kFiles},
    {10, ids::IDC_BR_FTP_UPLOAD, kFiles},
    {11, ids::IDC_BR_FTP_DOWNLOAD, kFiles},
    {12, ids::IDC_BR_BT, kP2p},
    {13, ids::IDC_BR_GNUTELLA, kP2p},
    {14, ids::IDC_BR_EMULE, kP2p},
    {15, ids::IDC_BR_XUNLEI, kP2p},
    {16, ids::IDC_BR_BAIBAO, kP2p},
    {17, ids::IDC_BR_TELNET, kChat},
    {18, ids::IDC_BR_FORUM_FILES, kMail},
    {19, ids::IDC_BR_WEB, kChat},
    {20, ids::IDC_BR_QQ, kChat},
    {21, ids::IDC_BR_MSN, kChat},
    {22, ids::IDC_BR_ICQ, kChat},
    {23, ids::IDC_BR_YAHOO, kChat},
    {24, ids::IDC_BR_OTHER_P2P, kP2p},
    {25, ids::IDC_BR_KUGOU, kP2p},
    {26, ids::IDC_BR_SINA_UC, kChat},
    {27, ids::IDC_BR_POPO, kChat},
    {32, ids::IDC_BR_WEB_MAIL, kMail},
    {34, ids::IDC_BR_MSN_FILE_SEND, kFiles},
    {35, ids::IDC_BR_MSN_FILE_RECEIVE, kFiles},
    {36, ids::IDC_BR_SMTP_LOG, kChat},
    {37, ids::IDC_BR_POP_LOG, kChat},
    {38, ids::IDC_BR_UPLOAD_LOG, kChat},
    {39, ids::IDC_BR_DOWNLOAD_LOG, kChat},
    {40, ids::IDC_BR_SKYPE, kChat},
    {41, ids::IDC_BR_FORUM_LOG, kChat},
    {42, ids::IDC_BR_POCO, kP2p},
    {44, ids::IDC_BR_KAMENG, kP2p},
    {45, ids::IDC_BR_WANGWANG, kChat},
    {46, ids::IDC_BR_TRADE_MANAGER, kChat},
    {47, ids::IDC_BR_OTHER_FILE_SEND, kFiles},
    {48, ids::IDC_BR_LIANZHONG, kGames},
    {49, ids::IDC_BR_POPO_GAMES, kGames},
    {50, ids::IDC_BR_CHINAGAMES, kGames},
    {51, ids::IDC_BR_OTHER_GAMES, kGames},
    {52, ids::IDC_BR_WEB_MAIL_LOG, kChat},
    {54, ids::IDC_BR_GTALK, kChat},
    {56, ids::IDC_BR_OTHER_FILE_RECEIVE, kFiles},
    {57, ids::IDC_BR_PAOPAOTANG, kGames},
    {58, ids::IDC_BR_BIANFENG, kGames},
    {59, ids::IDC_BR_HAOFANG, kGames},
};
static_assert(std::size(kRows) == kBackupRuleBoxCount);

// Each box's text is string 61450 + its position in bit order.
constexpr std::array<MaskBox, kBackupRuleBoxCount> MakeBoxes() {
  std::array<MaskBox, kBackupRuleBoxCount> boxes{};
  for (size_t i = 0; i < boxes.size(); ++i) {
    boxes[i] = {kRows[i].bit, kRows[i].id, kRows[i].groupBox, static_cast<uint32_t>(ids::IDS_BR_BOX_TEXT_FIRST + i)};
  }
  return boxes;
}

constexpr std::array<MaskBox, kBackupRuleBoxCount> kBoxes = MakeBoxes();

constexpr uint64_t Bits(std::initializer_list<int> bits) {
  uint64_t mask = 0;
  for (int bit : bits) mask |= uint64_t{1} << bit;
  return mask;
}

// Bit 1 is the full-page dialog's; bits 6, 7, 28 to 31, 33, 43, 53, 55 and 60 to 63 have no box at all.
static_assert(BoxedBits(kBoxes) == ~Bits({1, 6, 7, 28, 29, 30, 31, 33, 43, 53, 55, 60, 61, 62, 63}));

// Two columns, so that the page stands whole beside the tree on a 1024-pixel screen: chat and mail; P2P, games
// and files.
constexpr std::array<MaskGroupBox, 5> kGroupBoxes = {{
    {ids::IDC_BR_GROUP_CHAT, ids::IDS_BR_GROUP_TEXT_FIRST + kChat, 0},
    {ids::IDC_BR_GROUP_P2P, ids::IDS_BR_GROUP_TEXT_FIRST + kP2p, 1},
    {ids::IDC_BR_GROUP_GAMES, ids::IDS_BR_GROUP_TEXT_FIRST + kGames, 1},
    {ids::IDC_BR_GROUP_MAIL, ids::IDS_BR_GROUP_TEXT_FIRST + kMail, 0},
    {ids::IDC_BR_GROUP_FILES, ids::IDS_BR_GROUP_TEXT_FIRST + kFiles, 1},
}};

constexpr MaskLayout kLayout{kBoxes, kGroupBoxes};

constexpr std::array<MaskBox, 1> kFullPageBoxes = {{{kFullPageBit, ids::IDC_BR_FULL_PAGE, 0, ids::IDS_BR_FULL_PAGE}}};
constexpr std::array<MaskGroupBox, 1> kFullPageGroupBoxes = {{{ids::IDC_BR_GROUP_FULL_PAGE, ids::IDS_BR_FULL_PAGE, 0}}};
constexpr MaskLayout kFullPageLayout{kFullPageBoxes, kFullPageGroupBoxes};

}  // namespace

const MaskLayout& BackupRuleLayout() { return kLayout; }

const MaskLayout& FullPageBackupLayout() { return kFullPageLayout; }

int64_t ApplyBackupRuleBoxes(int64_t mask, uint64_t boxes) { return ApplyMaskBoxes(kLayout, mask, boxes); }
