#include "platform/IpHelper.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netpacket/packet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <thread>

#include "common/AtomicFile.h"

namespace {

constexpr unsigned kArpComplete = 0x2;   // ATF_COM
constexpr unsigned kRouteUp = 0x1;       // RTF_UP
constexpr unsigned kRouteGateway = 0x2;  // RTF_GATEWAY

std::unique_ptr<CIpHelper>& CurrentSlot() {
  static std::unique_ptr<CIpHelper> current;
  return current;
}

std::optional<unsigned> ParseHex(std::string_view text) {
  if (text.starts_with("0x")) text.remove_prefix(2);
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<MacBytes> ParseMac(const std::string& text) {
  MacBytes mac{};
  int used = 0;
  if (std::sscanf(text.c_str(), "%2hhx:%2hhx:%2hhx:%2hhx:%2hhx:%2hhx%n", &mac[0], &mac[1], &mac[2], &mac[3], &mac[4],
                  &mac[5], &used) != 6 ||
      used != 17 || text.size() != 17) {
    return std::nullopt;
  }
  return mac;
}

// The whitespace-separated columns of each line after the heading.
template <typename Row>
void ForEachRow(std::string_view table, Row row) {
  std::istringstream lines{std::string(table)};
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::vector<std::string> columns;
    for (std::string field; fields >> field;) columns.push_back(field);
    if (row(columns)) return;
  }
}

bool IsUnicast(uint32_t addressNetworkOrder) {
  const uint32_t host = ntohl(addressNetworkOrder);
  return host != 0 && host != 0xFFFFFFFF && (host >> 24) != 127 && (host >> 28) != 0xE;
}

// Makes the kernel resolve address; the datagram itself goes to the discard port.
void ProvokeArp(uint32_t addressNetworkOrder) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(9);
  target.sin_addr.s_addr = addressNetworkOrder;
  sendto(fd, "", 0, 0, reinterpret_cast<const sockaddr*>(&target), sizeof target);
  close(fd);
}

}  // namespace

std::optional<MacBytes> FindArpEntry(std::string_view table, uint32_t address) {
  std::optional<MacBytes> found;
  ForEachRow(table, [&](const std::vector<std::string>& columns) {
    in_addr entry{};
    if (columns.size() < 4 || inet_pton(AF_INET, columns[0].c_str(), &entry) != 1) return false;
    const auto flags = ParseHex(columns[2]);
    if (entry.s_addr != address || !flags || (*flags & kArpComplete) == 0) return false;
    found = ParseMac(columns[3]);
    return found.has_value();
  });
  return found;
}

std::vector<std::pair<std::string, uint32_t>> ParseDefaultGateways(std::string_view table) {
  std::vector<std::pair<std::string, uint32_t>> gateways;
  ForEachRow(table, [&](const std::vector<std::string>& columns) {
    if (columns.size() < 4) return false;
    const auto destination = ParseHex(columns[1]);
    const auto gateway = ParseHex(columns[2]);
    const auto flags = ParseHex(columns[3]);
    // The table prints each address as the host-order number of its network-order bytes.
    if (destination == 0u && gateway && flags && (*flags & (kRouteUp | kRouteGateway)) == (kRouteUp | kRouteGateway)) {
      gateways.emplace_back(columns[0], uint32_t(*gateway));
    }
    return false;
  });
  return gateways;
}

CSystemIpHelper::CSystemIpHelper(std::string arpTable, std::string routeTable, std::chrono::milliseconds wait)
    : m_arpTable(std::move(arpTable)), m_routeTable(std::move(routeTable)), m_wait(wait) {}

std::optional<MacBytes> CSystemIpHelper::SendArp(uint32_t address) {
  if (!IsUnicast(address)) return std::nullopt;
  for (const auto& adapter : GetAdapters()) {
    for (const auto& own : adapter.addresses) {
      if (own.address == address) return adapter.mac;  // an address of this machine answers with its own MAC
    }
  }
  const auto lookUp = [&] { return FindArpEntry(ReadWholeFile(m_arpTable).value_or(""), address); };
  auto mac = lookUp();
  if (mac || m_wait.count() <= 0) return mac;
  ProvokeArp(address);
  const auto deadline = std::chrono::steady_clock::now() + m_wait;
  while (!mac && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    mac = lookUp();
  }
  return mac;
}

std::vector<AdapterInfo> CSystemIpHelper::GetAdapters() {
  std::vector<AdapterInfo> adapters;
  std::vector<bool> hasMac;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return adapters;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || (entry->ifa_flags & IFF_LOOPBACK) != 0) continue;
    auto it =
        std::find_if(adapters.begin(), adapters.end(), [&](const AdapterInfo& a) { return a.name == entry->ifa_name; });
    if (it == adapters.end()) {
      adapters.push_back({entry->ifa_name, {}, {}, {}});
      hasMac.push_back(false);
      it = adapters.end() - 1;
    }
    const size_t index = size_t(it - adapters.begin());
    if (entry->ifa_addr->sa_family == AF_PACKET) {
      const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
      if (link->sll_halen == 6) {
        std::memcpy(it->mac.data(), link->sll_addr, 6);
        hasMac[index] = true;
      }
    } else if (entry->ifa_addr->sa_family == AF_INET) {
      AdapterAddress address;
      address.address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr;
      if (entry->ifa_netmask != nullptr)
        address.mask = reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask)->sin_addr.s_addr;
      it->addresses.push_back(address);
    }
  }
  freeifaddrs(list);
  std::vector<AdapterInfo> result;
  for (size_t i = 0; i < adapters.size(); ++i) {
    if (hasMac[i]) result.push_back(std::move(adapters[i]));
  }
  for (const auto& [name, gateway] : ParseDefaultGateways(ReadWholeFile(m_routeTable).value_or(""))) {
    for (auto& adapter : result) {
      if (adapter.name == name) adapter.gateways.push_back(gateway);
    }
  }
  return result;
}

CIpHelper& CurrentIpHelper() {
  auto& current = CurrentSlot();
  if (!current) current = std::make_unique<CSystemIpHelper>();
  return *current;
}

std::unique_ptr<CIpHelper> SetCurrentIpHelper(std::unique_ptr<CIpHelper> helper) {
  auto previous = std::move(CurrentSlot());
  CurrentSlot() = std::move(helper);
  return previous;
}
