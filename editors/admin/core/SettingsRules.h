// The server settings dialogs' rules without windows: the kernel and environment mode lines, what the port,
// network and system dialogs store when their save is answered Yes, the checks before it, the gateway test
// and the drive picker's texts.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/SettingsMgr.h"

class CLogicDriverInfo;
class CPortDefine;

// A line "%d [] %s" of the kernel or environment combo box: its number and its string-table text.
struct ModeLine {
  int32_t number;
  uint32_t textId;
};
extern const std::array<ModeLine, 3> kWorkModeLines;     // bypass listening 0, firewall 2, transparent bridge 1
extern const std::array<ModeLine, 2> kNetworkModeLines;  // normal 0, secure 1
std::u16string ModeLineText(const ModeLine& line);
// The line that shows a mode: nWorkMode 0, 1 or 2 its own line, any other the 0 line; bNetWorkMode 0 the
// first line, any other the second.
int WorkModeLineIndex(uint32_t workMode);
int NetworkModeLineIndex(uint32_t networkMode);

inline constexpr int32_t kMaxProxyPort = 65535;
// A port typed into a proxy port edit, read by its leading number: 0 with the port for 0..65535, else box 148.
uint32_t CheckProxyPort(std::u16string_view typed, int32_t& port);
// The leading number of a count typed into an edit (days, megabytes); negative text reads as 0.
uint32_t DecimalValue(std::u16string_view typed);

// The port dialog's four proxy ports, as typed.
struct ProxyPortEntry {
  std::u16string http;
  std::u16string ftp;
  std::u16string smtp;
  std::u16string pop3;
};
// Box 148 when a port lies outside 0..65535, else 0.
uint32_t CheckProxyPorts(const ProxyPortEntry& entry);
// The four ports of an entry that passed its check.
void SaveProxyPorts(const ProxyPortEntry& entry, CPortDefine& ports);

// The network dialog's controls at the save. An address box left blank is nullopt.
struct NetworkEntry {
  std::u16string proxyPort;  // 1317
  std::u16string captureAdapter;
  std::u16string communicationAdapter;
  std::optional<std::u16string> gateway;
  std::optional<std::u16string> innerGateway;
  std::optional<std::u16string> mask;
  bool mirror = false;
  bool proxy = false;
  std::u16string proxyAddress;
  std::u16string workModeLine;
  std::u16string networkModeLine;
};
// Box 148 for a proxy port outside 0..65535, the proxy on or off, else 0.
uint32_t CheckNetwork(const NetworkEntry& entry);
// An entry that passed its check, stored in the order of the save: the proxy port; the adapters that are not
// empty; the gateway when given, the inner gateway or else the gateway, the mask when given; the mirror box;
// the proxy (its address and port only when it is on); the two modes by the leading numbers of their lines.
void SaveNetwork(const NetworkEntry& entry, CSettingsMgr::Network& network);

// The system dialog's controls at the save.
struct SystemEntry {
  std::u16string logDays;
  std::u16string diskLimit;
  bool controlAll = false;
  bool securityCheck = false;
  bool forbidRemote = false;
};
void SaveSystem(const SystemEntry& entry, CSettingsMgr::General& general);

// The gateway test: the gateway's MAC by ARP, then the inner gateway's. Box 347 when the gateway does not
// answer (the inner one is not asked), 348 when the inner one does not; else 0 with text string 349 naming
// both MACs.
using MacLookup = std::function<bool(uint32_t addressNetworkOrder, uint8_t mac[6])>;
uint32_t TestGateways(uint32_t gateway, uint32_t innerGateway, const MacLookup& lookup, std::u16string& text);

// The log folder that a chosen drive root gives: root + "ZAVODE\LogPath". The server's paths are text only.
std::u16string LogFolderOnDrive(std::u16string_view root);
// The drive picker: the root's text (strComIP, or "127.0.0.1" when empty), a drive's line (string 251 with
// root, description, total and free size; a free size the server did not send shows as unknown), and the
// drive root that a chosen node's text begins with (a letter, ':', '\'), nullopt for any other node (box 252).
std::u16string DrivePickerRootText(const CSettingsMgr& settings);
std::u16string DriveNodeText(const CLogicDriverInfo& drive);
std::optional<std::u16string> DriveRootOfNode(std::u16string_view text);
