#include "editors/advrule/core/AdvPartForms.h"

#include "res/ids/AdvRuleIds.h"

namespace {

using namespace ids;
using K = PartListKind;

constexpr PartListForm kNoList = {K::kAddresses, 0, 0, 0, 0, 0, 0};

constexpr PartListForm Words(K kind, uint32_t group, int list, int add, int remove) {
  return {kind, group, list, add, remove, IDS_AR_ADD, IDS_AR_DELETE};
}

constexpr PartBoxForm kIpBoxes[] = {{
    IDS_AR_GROUP_IP_MODE,
    {IDC_MODE_NONE, IDC_MODE_ALLOW, IDC_MODE_BLOCK},
    {IDS_AR_NO_FILTER, IDS_AR_ALLOW_ONLY, IDS_AR_BLOCK_IP_RANGES},
    {K::kAddresses, IDS_AR_GROUP_IP_ALLOWED, IDC_IP_ALLOWED, IDC_IP_ADD, IDC_IP_DELETE, IDS_AR_ADD, IDS_AR_DELETE},
    true,
    {K::kAddressRanges, IDS_AR_GROUP_IP_BLOCKED, IDC_IP_RANGES, IDC_IP_ADD_RANGE, IDC_IP_DELETE_RANGE, IDS_AR_ADD_RANGE,
     IDS_AR_DELETE_RANGE},
    IDS_AR_NO_ADDRESS,
}};

constexpr PartBoxForm kPortBoxes[] = {
    {
        IDS_AR_GROUP_TCP_MODE,
        {IDC_MODE_NONE, IDC_MODE_ALLOW, IDC_MODE_BLOCK},
        {IDS_AR_NO_FILTER, IDS_AR_ALLOW_ONLY, IDS_AR_BLOCK_PORT_RANGES},
        {K::kPorts, IDS_AR_GROUP_TCP_ALLOWED, IDC_PORT_TCP_PORTS, IDC_PORT_TCP_ADD, IDC_PORT_TCP_DELETE, IDS_AR_ADD,
         IDS_AR_DELETE},
        true,
        {K::kPortRanges, IDS_AR_GROUP_TCP_BLOCKED, IDC_PORT_TCP_RANGES, IDC_PORT_TCP_ADD_RANGE,
         IDC_PORT_TCP_DELETE_RANGE, IDS_AR_ADD_RANGE, IDS_AR_DELETE_RANGE},
        IDS_AR_NO_TCP_PORT,
    },
    {
        IDS_AR_GROUP_UDP_MODE,
        {IDC_PORT_UDP_MODE0, IDC_PORT_UDP_MODE1, IDC_PORT_UDP_MODE2},
        {IDS_AR_NO_FILTER, IDS_AR_ALLOW_ONLY, IDS_AR_BLOCK_PORT_RANGES},
        {K::kPorts, IDS_AR_GROUP_UDP_ALLOWED, IDC_PORT_UDP_PORTS, IDC_PORT_UDP_ADD, IDC_PORT_UDP_DELETE, IDS_AR_ADD,
         IDS_AR_DELETE},
        true,
        {K::kPortRanges, IDS_AR_GROUP_UDP_BLOCKED, IDC_PORT_UDP_RANGES, IDC_PORT_UDP_ADD_RANGE,
         IDC_PORT_UDP_DELETE_RANGE, IDS_AR_ADD_RANGE, IDS_AR_DELETE_RANGE},
        0,  // the UDP half asks nothing
    },
};

constexpr PartBoxForm kKeyWordBoxes[] = {{
    IDS_AR_GROUP_SITE_MODE,
    {IDC_MODE_NONE, IDC_MODE_ALLOW, 0},
    {IDS_AR_NO_SITE_GIVEN, IDS_AR_SITES_ONLY, 0},
    Words(K::kSiteWords, IDS_AR_GROUP_SITES, IDC_WORDS_ALLOWED, IDC_WORDS_ADD, IDC_WORDS_DELETE),
    false,  // the blocked words are neither shown nor changed
    kNoList,
    IDS_AR_NO_SITE,
}};

// Downloads and uploads: the same box; the question speaks of downloads for both.
constexpr PartBoxForm kFileBoxes[] = {{
    IDS_AR_GROUP_FILE_MODE,
    {IDC_MODE_NONE, IDC_MODE_ALLOW, IDC_MODE_BLOCK},
    {IDS_AR_NO_EXTENSION_FILTER, IDS_AR_EXTENSIONS_ONLY, IDS_AR_BLOCK_EXTENSIONS},
    Words(K::kExtensions, IDS_AR_GROUP_FILES_ALLOWED, IDC_WORDS_ALLOWED, IDC_WORDS_ADD, IDC_WORDS_DELETE),
    true,
    Words(K::kExtensions, IDS_AR_GROUP_FILES_BLOCKED, IDC_WORDS_BLOCKED, IDC_WORDS_ADD_BLOCKED,
          IDC_WORDS_DELETE_BLOCKED),
    IDS_AR_NO_EXTENSION,
}};

constexpr PartBoxForm SenderBox(uint32_t onlyText, uint32_t blockText) {
  return {IDS_AR_GROUP_SBOX_MODE,
          {IDC_MAIL_S_MODE0, IDC_MAIL_S_MODE1, IDC_MAIL_S_MODE2},
          {IDS_AR_NO_MAIL_CONTROL, onlyText, blockText},
          Words(K::kMailDomains, IDS_AR_GROUP_SBOX_ALLOWED, IDC_MAIL_S_ALLOWED, IDC_MAIL_S_ADD, IDC_MAIL_S_DELETE),
          true,
          Words(K::kMailDomains, IDS_AR_GROUP_SBOX_BLOCKED, IDC_MAIL_S_BLOCKED, IDC_MAIL_S_ADD_BLOCKED,
                IDC_MAIL_S_DELETE_BLOCKED),
          IDS_AR_NO_SENDER_SERVER};
}

constexpr PartBoxForm ReceiverBox(uint32_t onlyText, uint32_t blockText, uint32_t allowedGroup) {
  return {IDS_AR_GROUP_RBOX_MODE,
          {IDC_MAIL_R_MODE0, IDC_MAIL_R_MODE1, IDC_MAIL_R_MODE2},
          {IDS_AR_NO_MAIL_CONTROL, onlyText, blockText},
          Words(K::kMailDomains, allowedGroup, IDC_MAIL_R_ALLOWED, IDC_MAIL_R_ADD, IDC_MAIL_R_DELETE),
          true,
          Words(K::kMailDomains, IDS_AR_GROUP_RBOX_BLOCKED, IDC_MAIL_R_BLOCKED, IDC_MAIL_R_ADD_BLOCKED,
                IDC_MAIL_R_DELETE_BLOCKED),
          IDS_AR_NO_RECEIVER_SERVER};
}

constexpr PartBoxForm kSendMailBoxes[] = {
    SenderBox(IDS_AR_SEND_SBOX_ONLY, IDS_AR_SEND_SBOX_BLOCK),
    ReceiverBox(IDS_AR_SEND_RBOX_ONLY, IDS_AR_SEND_RBOX_BLOCK, IDS_AR_GROUP_SEND_RBOX_ALLOWED),
};
constexpr PartBoxForm kReceiveMailBoxes[] = {
    SenderBox(IDS_AR_RECEIVE_SBOX_ONLY, IDS_AR_RECEIVE_SBOX_BLOCK),
    ReceiverBox(IDS_AR_RECEIVE_RBOX_ONLY, IDS_AR_RECEIVE_RBOX_BLOCK, IDS_AR_GROUP_RECEIVE_RBOX_ALLOWED),
};

constexpr size_t kFirstOnly[] = {0};
// The mail editors ask about the receiver box first.
constexpr size_t kReceiverFirst[] = {1, 0};

const PartEditorForm kForms[] = {
    {IDD_ADV_IP_RULE, IDS_AR_CAPTION_IP, IDS_AR_NOTE_IP, 1, 2, kIpBoxes, kFirstOnly},
    {IDD_ADV_PORT_RULE, IDS_AR_CAPTION_PORT, IDS_AR_NOTE_PORT, IDC_PORT_OK, IDC_PORT_CANCEL, kPortBoxes, kFirstOnly},
    {IDD_ADV_KEY_WORD, IDS_AR_CAPTION_KEY_WORD, 0, 1, 2, kKeyWordBoxes, kFirstOnly},
    {IDD_ADV_FILE_DOWN, IDS_AR_CAPTION_FILE_DOWN, 0, 1, 2, kFileBoxes, kFirstOnly},
    {IDD_ADV_FILE_UP, IDS_AR_CAPTION_FILE_UP, 0, 1, 2, kFileBoxes, kFirstOnly},
    {IDD_ADV_SEND_MAIL, IDS_AR_CAPTION_SEND_MAIL, 0, 1, 2, kSendMailBoxes, kReceiverFirst},
    {IDD_ADV_RECEIVE_MAIL, IDS_AR_CAPTION_RECEIVE_MAIL, 0, 1, 2, kReceiveMailBoxes, kReceiverFirst},
};

}  // namespace

const PartEditorForm& PartEditorFormOf(AdvPart part) { return kForms[static_cast<size_t>(part)]; }

int32_t OpeningMode(const PartBoxForm& box, int32_t stored) {
  return stored >= 0 && stored < kModeCount && box.radioIds[static_cast<size_t>(stored)] != 0 ? stored : 0;
}
