#include "capture/PacketDevice.h"

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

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

// While frames trickle in, the feed lets them gather this long before it reads again, so that one signal of the
// receive event carries several frames, as a network card's interrupt moderation does; the first frame after a
// quiet spell goes into the ring at once.
constexpr timespec kGatherInterval = {0, 50'000};
constexpr unsigned long kFeedTimerSlackNs = 5'000;

// Sleeps one gathering interval: true when the wake descriptor says the feed is to stop.
bool Pause(int wakeFd) {
  pollfd wait = {wakeFd, POLLIN, 0};
  return ppoll(&wait, 1, &kGatherInterval, nullptr) > 0;
}

// The frames of one recvmmsg call, each read into a buffer of its own.
class CSocketBatch {
 public:
  explicit CSocketBatch(uint32_t size)
      : buffers_(static_cast<size_t>(size) * kRingMaxFrame),
        vectors_(size),
        sources_(size),
        messages_(size),
        frames_(size) {
    for (uint32_t i = 0; i < size; ++i) {
      vectors_[i] = {buffers_.data() + static_cast<size_t>(i) * kRingMaxFrame, kRingMaxFrame};
      messages_[i].msg_hdr.msg_iov = &vectors_[i];
      messages_[i].msg_hdr.msg_iovlen = 1;
      messages_[i].msg_hdr.msg_name = &sources_[i];
    }
  }

  // Takes what waits on the socket, up to the batch size: the number of frames taken. A frame that did not fit its
  // buffer is longer than a ring record can hold and is dropped, as a full ring drops one.
  uint32_t Read(int socket) {
    for (mmsghdr& message : messages_) message.msg_hdr.msg_namelen = sizeof(sockaddr_ll);
    const int got = recvmmsg(socket, messages_.data(), static_cast<unsigned>(messages_.size()), MSG_DONTWAIT, nullptr);
    count_ = 0;
    for (int i = 0; i < got; ++i) {
      if (messages_[i].msg_hdr.msg_flags & MSG_TRUNC) continue;
      const uint8_t kind = sources_[i].sll_pkttype == PACKET_OUTGOING ? kKindSentByHost : kKindReceived;
      frames_[count_++] = {static_cast<const uint8_t*>(vectors_[i].iov_base), messages_[i].msg_len, kind, 0};
    }
    return got > 0 ? static_cast<uint32_t>(got) : 0;
  }
  const EmuFrame* Frames() const { return frames_.data(); }
  uint32_t Count() const { return count_; }

 private:
  std::vector<uint8_t> buffers_;
  std::vector<iovec> vectors_;
  std::vector<sockaddr_ll> sources_;
  std::vector<mmsghdr> messages_;
  std::vector<EmuFrame> frames_;
  uint32_t count_ = 0;
};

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
  // Raised past the system's limit where this process may (as root), else as far as the limit allows.
  const int buffer = kPacketSocketBuffer;
  if (setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &buffer, sizeof buffer) != 0) {
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
  }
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
  adapter.feed = std::thread(&CPacketDevice::FeedLoop, this, &adapter, FeedBatch());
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

void CPacketDevice::FeedLoop(EmuAdapter* adapter, uint32_t batch) {
  prctl(PR_SET_TIMERSLACK, kFeedTimerSlackNs);
  CSocketBatch read(batch);
  pollfd waits[2] = {{adapter->socket, POLLIN, 0}, {adapter->wakeFd, POLLIN, 0}};
  for (;;) {
    if (poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (waits[1].revents) return;
    // Frames flow: read until the socket stayed empty for a whole gathering interval.
    for (;;) {
      const uint32_t got = read.Read(adapter->socket);
      if (got == 0) break;
      if (!Hand(*adapter, read.Frames(), read.Count())) return;
      if (got < batch && Pause(adapter->wakeFd)) return;
    }
  }
}

bool CPacketDevice::Hand(EmuAdapter& adapter, const EmuFrame* frames, uint32_t count) {
  for (uint32_t done = 0; done < count;) {
    const EmuDelivery delivery = Deliver(adapter, frames + done, count - done);
    done += delivery.written;
    if (done == count) break;
    if (delivery.damaged) {
      adapter.dropped += count - done;  // a damaged ring takes nothing more
      break;
    }
    // The ring is full (or the capture is stopping): the frames wait until the reader made room, while new ones
    // queue in the socket.
    if (Pause(adapter.wakeFd)) return false;
  }
  return true;
}
