/*
 * Builds the adapter table by joining two sources on the interface name: the list from getifaddrs
 * and the kernel's routes in /proc/net/route. ReadSystemAdapters returns the test table while one
 * is set and otherwise reads the system afresh on each call. Names serve only for the join and
 * aren't part of the result.
 */
#include "capture/SystemAdapters.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <net/route.h>
#include <netinet/in.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace {

std::mutex g_mutex;
// Guarded by g_mutex. An empty vector still counts as a test table, one without adapters; only
// nullopt selects the real one.
std::optional<std::vector<SystemAdapter>> g_fake;

std::string ReadRouteTable() {
  std::string text;
  FILE* file = std::fopen("/proc/net/route", "re");
  // An unreadable file gives empty text, and so a table without gateways, not a failure.
  if (!file) return text;
  char buffer[4096];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, got);
  std::fclose(file);
  return text;
}

std::vector<SystemAdapter> ReadRealTable() {
  std::vector<SystemAdapter> table;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return table;
  std::vector<std::string> names;
  // names[i] belongs to table[i], so both must grow together; names.size() means not found.
  auto indexOf = [&](const char* name) -> size_t {
    for (size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) return i;
    }
    return names.size();
  };
  // Hardware addresses first, so that the table keeps the interfaces' order.
  for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET) continue;
    const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
    // Skipped interfaces never enter names, so their IPv4 addresses and routes are dropped in the
    // later passes too.
    if (link->sll_halen != 6) continue;
    SystemAdapter adapter;
    std::memcpy(adapter.mac, link->sll_addr, 6);
    table.push_back(std::move(adapter));
    names.emplace_back(entry->ifa_name);
  }
  for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
    const size_t index = indexOf(entry->ifa_name);
    if (index == names.size()) continue;
    const uint32_t address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr;
    const uint32_t mask =
        entry->ifa_netmask ? reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask)->sin_addr.s_addr : 0;
    table[index].addresses.emplace_back(address, mask);
  }
  freeifaddrs(list);
  for (auto& [name, gateways] : ParseDefaultRoutes(ReadRouteTable())) {
    const size_t index = indexOf(name.c_str());
    if (index < names.size()) table[index].gateways = gateways;
  }
  return table;
}

}  // namespace

std::map<std::string, std::vector<uint32_t>> ParseDefaultRoutes(std::string_view text) {
  std::map<std::string, std::vector<uint32_t>> gateways;
  bool titles = true;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string line(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // True only for the first line, which holds the column titles.
    if (std::exchange(titles, false)) continue;
    char name[IF_NAMESIZE + 1] = {};
    unsigned destination = 0, gateway = 0, flags = 0;
    // The width 16 leaves room for the terminator in the 17-byte name. Flags 0003 (up and gateway)
    // pass the test below; 0001 doesn't.
    if (std::sscanf(line.c_str(), "%16s %x %x %x", name, &destination, &gateway, &flags) != 4) continue;
    // The file shows each address as the hexadecimal of its in-memory (network order) value.
    if (destination == 0 && (flags & RTF_GATEWAY) && (flags & RTF_UP)) gateways[name].push_back(gateway);
  }
  return gateways;
}

std::vector<SystemAdapter> ReadSystemAdapters() {
  {
    // The lock covers only the copy of the test table; the slower system read runs without it.
    std::lock_guard lock(g_mutex);
    if (g_fake) return *g_fake;
  }
  return ReadRealTable();
}

void SetSystemAdaptersForTest(std::optional<std::vector<SystemAdapter>> adapters) {
  std::lock_guard lock(g_mutex);
  g_fake = std::move(adapters);
}
