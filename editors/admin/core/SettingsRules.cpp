/*
 * Translates between the server settings and the text the dialogs show or read. Numbers typed by
 * the user and the mode numbers at the start of combo lines are all read by their leading number.
 * The checks return a string id, or 0 when the entry may be saved; the save functions repeat no
 * check, so a check has to come first. The gateway test takes its address lookup as a parameter
 * and does no network access itself.
 */
#include "editors/admin/core/SettingsRules.h"

#include <algorithm>

#include "common/AnsiCodec.h"
#include "common/LogicDriverInfo.h"
#include "common/PortDefine.h"
#include "common/TextHelpers.h"
#include "res/StringTable.h"
#include "res/ids/AdminIds.h"
#include "res/ids/SharedIds.h"

// The order is the display order and not the numeric one: mode 2 stands at index 1 and mode 1 at
// index 2, so an index must never be stored as a mode.
const std::array<ModeLine, 3> kWorkModeLines = {{{0, ids::IDS_ADMIN_WORK_MODE_BYPASS},
                                                 {2, ids::IDS_ADMIN_WORK_MODE_FIREWALL},
                                                 {1, ids::IDS_ADMIN_WORK_MODE_BRIDGE}}};
const std::array<ModeLine, 2> kNetworkModeLines = {
    {{0, ids::IDS_ADMIN_NETWORK_MODE_NORMAL}, {1, ids::IDS_ADMIN_NETWORK_MODE_SECURE}}};

namespace {

bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

}  // namespace

std::u16string ModeLineText(const ModeLine& line) {
  // The number has to come first, because SaveNetwork reads the mode back from the start of this
  // text.
  return FromUtf8(std::to_string(line.number)) + u" [] " + LoadStr(line.textId);
}

int WorkModeLineIndex(uint32_t workMode) {
  for (size_t i = 0; i < kWorkModeLines.size(); ++i) {
    if (static_cast<uint32_t>(kWorkModeLines[i].number) == workMode) return static_cast<int>(i);
  }
  return 0;
}

int NetworkModeLineIndex(uint32_t networkMode) { return networkMode == 0 ? 0 : 1; }

uint32_t CheckProxyPort(std::u16string_view typed, int32_t& port) {
  port = LeadingNumber(typed);
  // port is set even for a refused value; 65535 passes and 65536 does not.
  return port < 0 || port > kMaxProxyPort ? ids::IDS_BAD_PORT : 0;
}

// Clamping comes before the cast, since -5 would otherwise turn into 4294967291.
uint32_t DecimalValue(std::u16string_view typed) { return static_cast<uint32_t>(std::max(0, LeadingNumber(typed))); }

uint32_t CheckProxyPorts(const ProxyPortEntry& entry) {
  int32_t port = 0;
  for (const std::u16string* text : {&entry.http, &entry.ftp, &entry.smtp, &entry.pop3}) {
    // The first bad port ends the check; port is only scratch space here.
    if (const uint32_t box = CheckProxyPort(*text, port)) return box;
  }
  return 0;
}

void SaveProxyPorts(const ProxyPortEntry& entry, CPortDefine& ports) {
  ports.m_nHttpProxyPort = LeadingNumber(entry.http);
  ports.m_nFtpProxyPort = LeadingNumber(entry.ftp);
  ports.m_nSmtpProxyPort = LeadingNumber(entry.smtp);
  ports.m_nPop3ProxyPort = LeadingNumber(entry.pop3);
}

uint32_t CheckNetwork(const NetworkEntry& entry) {
  // The port is stored and sent whether the proxy is on or off.
  int32_t port = 0;
  return CheckProxyPort(entry.proxyPort, port);
}

void SaveNetwork(const NetworkEntry& entry, CSettingsMgr::Network& network) {
  network.nProxyPort = DecimalValue(entry.proxyPort);
  if (!entry.captureAdapter.empty()) network.strCapIP = entry.captureAdapter;
  if (!entry.communicationAdapter.empty()) network.strComIP = entry.communicationAdapter;
  if (entry.gateway) network.strGateIP = *entry.gateway;
  // This must follow the gateway line: a blank inner gateway takes the gateway just entered, or
  // the stored one when both boxes are blank.
  network.strInGateIP = entry.innerGateway ? *entry.innerGateway : network.strGateIP;
  if (entry.mask) network.strAllNetMask = *entry.mask;
  network.bMirror = entry.mirror ? 1 : 0;
  if (entry.proxy) {
    network.strProxyIP = entry.proxyAddress;
    network.nProxyPort = DecimalValue(entry.proxyPort);
    network.bHaveProxy = 1;
  } else {
    // Only the flag is cleared, so the stored proxy address survives while the proxy is off.
    network.bHaveProxy = 0;
  }
  // The combo text itself is parsed: a line starting "2 []" stores 2, wherever it stands in the
  // list.
  network.nWorkMode = static_cast<uint32_t>(LeadingNumber(entry.workModeLine));
  network.bNetWorkMode = static_cast<uint32_t>(LeadingNumber(entry.networkModeLine));
}

void SaveSystem(const SystemEntry& entry, CSettingsMgr::General& general) {
  general.LogSaveData = DecimalValue(entry.logDays);
  general.DiskSpaceSize = DecimalValue(entry.diskLimit);
  general.bControlAll = entry.controlAll ? 1 : 0;
  general.bSecurityCheck = entry.securityCheck ? 1 : 0;
  general.bForbidenRomoteManager = entry.forbidRemote ? 1 : 0;
}

uint32_t TestGateways(uint32_t gateway, uint32_t innerGateway, const MacLookup& lookup, std::u16string& text) {
  uint8_t gatewayMac[6] = {};
  if (!lookup(gateway, gatewayMac)) return ids::IDS_ADMIN_GATEWAY_FAILED;
  uint8_t innerMac[6] = {};
  if (!lookup(innerGateway, innerMac)) return ids::IDS_ADMIN_INNER_GATEWAY_FAILED;
  std::u16string first, second;
  MacToString(gatewayMac, first);
  MacToString(innerMac, second);
  // text is written only after both lookups succeed; on failure the caller's text is unchanged.
  text = FormatText(LoadStr(ids::IDS_ADMIN_GATEWAY_MACS), {first, second});
  return 0;
}

// The root must bring its own backslash: "D:\" gives "D:\ZAVODE\LogPath".
std::u16string LogFolderOnDrive(std::u16string_view root) { return std::u16string(root) + u"ZAVODE\\LogPath"; }

std::u16string DrivePickerRootText(const CSettingsMgr& settings) {
  return settings.m_Network.strComIP.empty() ? u"127.0.0.1" : settings.m_Network.strComIP;
}

std::u16string DriveNodeText(const CLogicDriverInfo& drive) {
  std::u16string total, free;
  FormatByteSize(drive.m_u64TotoalSpaceSize, total);
  // This tests whether a size is present and not whether it is zero, so a full drive still shows
  // its 0 bytes.
  if (drive.m_u64FreeSpaceSize) {
    FormatByteSize(*drive.m_u64FreeSpaceSize, free);
  } else {
    free = LoadStr(ids::IDS_ADMIN_FREE_SPACE_UNKNOWN);
  }
  return FormatText(LoadStr(ids::IDS_ADMIN_DRIVE_LINE), {drive.m_Name, drive.m_strDiskCrp, total, free});
}

std::optional<std::u16string> DriveRootOfNode(std::u16string_view text) {
  if (text.size() < 3 || !IsLetter(text[0]) || text[1] != u':' || text[2] != u'\\') return std::nullopt;
  return std::u16string(text.substr(0, 3));
}
