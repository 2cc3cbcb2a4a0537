// The platform's IP helper calls that the console and its tests need: resolving an IPv4 address to a MAC
// address by ARP, and the network adapters with their addresses and gateways. The process has one current
// helper; tests replace it with a CFakeIpHelper.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using MacBytes = std::array<uint8_t, 6>;

struct AdapterAddress {
  uint32_t address = 0;  // network byte order
  uint32_t mask = 0;     // network byte order
};

struct AdapterInfo {
  std::string name;
  MacBytes mac{};
  std::vector<AdapterAddress> addresses;  // IPv4, in the system's order
  std::vector<uint32_t> gateways;         // default gateways, network byte order
};

class CIpHelper {
 public:
  virtual ~CIpHelper() = default;
  // The MAC address of address (network byte order), as an ARP request finds it; nullopt when none answers.
  virtual std::optional<MacBytes> SendArp(uint32_t address) = 0;
  // The adapters other than loopback that have a 6-byte hardware address.
  virtual std::vector<AdapterInfo> GetAdapters() = 0;
};

// The helper over this system: the kernel's neighbour table (/proc/net/arp), its routing table
// (/proc/net/route) and getifaddrs. An address that is not in the table yet is provoked with one UDP
// datagram (discard port), and the table is read again until it answers or wait has passed.
class CSystemIpHelper : public CIpHelper {
 public:
  explicit CSystemIpHelper(std::string arpTable = "/proc/net/arp", std::string routeTable = "/proc/net/route",
                           std::chrono::milliseconds wait = std::chrono::milliseconds(1000));
  std::optional<MacBytes> SendArp(uint32_t address) override;
  std::vector<AdapterInfo> GetAdapters() override;

 private:
  std::string m_arpTable;
  std::string m_routeTable;
  std::chrono::milliseconds m_wait;
};

// The MAC of a complete entry for address in the text of /proc/net/arp.
std::optional<MacBytes> FindArpEntry(std::string_view table, uint32_t address);
// Default gateways (network byte order) by interface name in the text of /proc/net/route.
std::vector<std::pair<std::string, uint32_t>> ParseDefaultGateways(std::string_view table);

// The process's current helper; the first use creates a CSystemIpHelper.
CIpHelper& CurrentIpHelper();
// Makes helper the current one and returns the previous one; a null helper returns to the system's.
std::unique_ptr<CIpHelper> SetCurrentIpHelper(std::unique_ptr<CIpHelper> helper);
