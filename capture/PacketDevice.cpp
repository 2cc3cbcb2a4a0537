#include "capture/PacketDevice.h"

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "capture/Ring.h"

namespace {

constexpr uint8_t kKindReceived = 1;
constexpr uint8_t kKindSentByHost = 4;

std::string Narrow(const std::u16string& name) {
  std::string text;
  for (char16_t unit : name) text.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
  return text;
}

std::array<uint8_t, 6> HardwareAddress(const std::string& name) {
  std::array<uint8_t, 6> mac{};
  const int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return mac;
  ifreq request{};
  std::strncpy(request.ifr_name, name.c_str(), IFNAMSIZ - 1);
  if (ioctl(probe, SIOCGIFHWADDR, &request) == 0) std::memcpy(mac.data(), request.ifr_hwaddr.sa_data, 6);
  close(probe);
  return mac;
}

// Frames waiting on the socket from before the start of capture.
void DiscardPending(int socket) {
  uint8_t byte;
  while (recv(socket, &byte, 1, MSG_DONTWAIT | MSG_TRUNC) >= 0) {
  }
}

}  // namespace

CPacketDevice::CPacketDevice(const std::vector<std::string>& interfaces) {
  std::vector<std::pair<std::u16string, std::array<uint8_t, 6>>> adapters;
  for (const std::string& name : interfaces) {
    adapters.emplace_back(std::u16string(name.begin(), name.end()), HardwareAddress(name));
  }
  SetAdapters(adapters);
}

CPacketDevice::~CPacketDevice() { Shutdown(); }

bool CPacketDevice::AttachAdapter(EmuAdapter& adapter) {
  const unsigned index = if_nametoindex(Narrow(adapter.name).c_str());
  if (index == 0) return false;
  const int fd = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(ETH_P_ALL));
  if (fd < 0) return false;
  sockaddr_ll address{};
  address.sll_family = AF_PACKET;
  address.sll_protocol = htons(ETH_P_ALL);
  address.sll_ifindex = static_cast<int>(index);
  const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (wake >= 0) close(wake);
    close(fd);
    return false;
  }
  adapter.socket = fd;
  adapter.wakeFd = wake;
  return true;
}

void CPacketDevice::DetachAdapter(EmuAdapter& adapter) {
  if (adapter.socket >= 0) close(adapter.socket);
  if (adapter.wakeFd >= 0) close(adapter.wakeFd);
  adapter.socket = -1;
  adapter.wakeFd = -1;
}

bool CPacketDevice::StartFeed(EmuAdapter& adapter) {
  if (adapter.socket < 0) return false;
  DiscardPending(adapter.socket);
  adapter.feed = std::thread(&CPacketDevice::FeedLoop, this, &adapter);
  return true;
}

void CPacketDevice::StopFeed(EmuAdapter& adapter) {
  if (!adapter.feed.joinable()) return;
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t woke = write(adapter.wakeFd, &one, sizeof one);
  adapter.feed.join();
  uint64_t count;
  [[maybe_unused]] const ssize_t cleared = read(adapter.wakeFd, &count, sizeof count);
}

void CPacketDevice::SetPromiscuous(EmuAdapter& adapter) {
  if (adapter.socket < 0) return;
  packet_mreq request{};
  request.mr_ifindex = static_cast<int>(if_nametoindex(Narrow(adapter.name).c_str()));
  request.mr_type = PACKET_MR_PROMISC;
  setsockopt(adapter.socket, SOL_PACKET, PACKET_ADD_MEMBERSHIP, &request, sizeof request);
}

void CPacketDevice::Transmit(EmuAdapter& adapter, const uint8_t* frame, uint32_t length, uint8_t kind, uint8_t flag) {
  if (adapter.socket >= 0) send(adapter.socket, frame, length, 0);
  CEmuDevice::Transmit(adapter, frame, length, kind, flag);
}

void CPacketDevice::FeedLoop(EmuAdapter* adapter) {
  std::vector<uint8_t> buffer(65536);
  pollfd waits[2] = {{adapter->socket, POLLIN, 0}, {adapter->wakeFd, POLLIN, 0}};
  for (;;) {
    if (poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (waits[1].revents) return;
    for (;;) {
      sockaddr_ll from{};
      socklen_t fromLength = sizeof from;
      const ssize_t got = recvfrom(adapter->socket, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                   reinterpret_cast<sockaddr*>(&from), &fromLength);
      if (got < 0) break;
      // A frame longer than a ring record can hold is dropped, as a full ring drops one.
      if (static_cast<size_t>(got) > kRingMaxFrame) continue;
      const uint8_t kind = from.sll_pkttype == PACKET_OUTGOING ? kKindSentByHost : kKindReceived;
      Deliver(*adapter, buffer.data(), static_cast<uint32_t>(got), kind, 0);
    }
  }
}
