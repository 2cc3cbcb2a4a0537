/*
 * Puts real network interfaces behind the emulated device through AF_PACKET sockets. Attaching an
 * adapter opens a raw socket bound to its interface. Starting the feed attaches Pump to the
 * receive event as a source; each call reads one batch without blocking and passes it to Deliver
 * for the receive ring. In the other direction, a sink on the send event runs DrainSendRing, whose
 * frames reach the same socket through Transmit. Both callbacks hold plain references to the
 * device and the adapter, so they must be detached before either goes away.
 */
#include "capture/PacketDevice.h"

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <memory>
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

// Any socket may carry the interface query, so a throwaway UDP one is used. The address stays all
// zeros when the socket or the query fails.
std::array<uint8_t, 6> HardwareAddress(const std::string& name) {
  std::array<uint8_t, 6> mac{};
  const int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return mac;
  ifreq request{};
  // Copies at most IFNAMSIZ - 1 characters into a zeroed request, so the name stays NUL-ended.
  std::strncpy(request.ifr_name, name.c_str(), IFNAMSIZ - 1);
  if (ioctl(probe, SIOCGIFHWADDR, &request) == 0) std::memcpy(mac.data(), request.ifr_hwaddr.sa_data, 6);
  close(probe);
  return mac;
}

// Frames waiting on the socket from before the start of capture.
void DiscardPending(int socket) {
  uint8_t byte;
  // One byte is enough to take a whole frame, since the rest of it is discarded. The loop ends
  // when recv returns -1, as it does once nothing is waiting.
  while (recv(socket, &byte, 1, MSG_DONTWAIT | MSG_TRUNC) >= 0) {
  }
}

}  // namespace

// The frames of one recvmmsg call, each read into a buffer of its own.
class CSocketBatch {
 public:
  // The message headers point into the sibling vectors, so these get their full size here and must
  // never be resized. Buffer i starts at i * kRingMaxFrame.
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
    // The kernel overwrites msg_namelen with the length of the address it stored, so it is set
    // again before each call.
    for (mmsghdr& message : messages_) message.msg_hdr.msg_namelen = sizeof(sockaddr_ll);
    const int got = recvmmsg(socket, messages_.data(), static_cast<unsigned>(messages_.size()), MSG_DONTWAIT, nullptr);
    count_ = 0;
    for (int i = 0; i < got; ++i) {
      if (messages_[i].msg_hdr.msg_flags & MSG_TRUNC) continue;
      const uint8_t kind = sources_[i].sll_pkttype == PACKET_OUTGOING ? kKindSentByHost : kKindReceived;
      // Packs the kept frames together without copying their bytes; they stay valid only until the
      // next Read.
      frames_[count_++] = {static_cast<const uint8_t*>(vectors_[i].iov_base), messages_[i].msg_len, kind, 0};
    }
    // Counts the dropped frames too: with 64 taken and 2 too long, Count is 62 but the result is
    // 64, so the caller still sees that the socket was busy.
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

CPacketDevice::CPacketDevice(const std::vector<std::string>& interfaces) {
  std::vector<std::pair<std::u16string, std::array<uint8_t, 6>>> adapters;
  for (const std::string& name : interfaces) {
    adapters.emplace_back(std::u16string(name.begin(), name.end()), HardwareAddress(name));
  }
  SetAdapters(adapters);
  KeepSent(false);
}

CPacketDevice::~CPacketDevice() { Shutdown(); }

bool CPacketDevice::AttachAdapter(EmuAdapter& adapter) {
  const unsigned index = if_nametoindex(Narrow(adapter.name).c_str());
  if (index == 0) return false;
  // Until the bind below, this socket can queue frames of other interfaces; StartFeed discards
  // what is waiting before it attaches the source.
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
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return false;
  }
  adapter.socket = fd;
  return true;
}

void CPacketDevice::DetachAdapter(EmuAdapter& adapter) {
  if (adapter.socket >= 0) close(adapter.socket);
  adapter.socket = -1;
}

bool CPacketDevice::StartFeed(EmuAdapter& adapter) {
  if (adapter.socket < 0 || !adapter.recvEvent) return false;
  DiscardPending(adapter.socket);
  auto batch = std::make_shared<CSocketBatch>(FeedBatch());
  // The callback shares ownership of the batch, so the buffers live as long as it does. Their
  // number is fixed here, and a later SetFeedBatch takes effect at the next start.
  adapter.recvEvent.AttachSource(adapter.socket, [this, &adapter, batch] { return Pump(adapter, *batch); });
  return true;
}

void CPacketDevice::StopFeed(EmuAdapter& adapter) {
  if (adapter.recvEvent) adapter.recvEvent.DetachSource();
}

void CPacketDevice::StartDrain(EmuAdapter& adapter) {
  // A set sendEvent also records that the sink is in use; StopDrain goes by it to undo the
  // matching kind of drain.
  adapter.sendEvent = ResolveEvent(adapter.events[kEmuSend]);
  if (!adapter.sendEvent) return CEmuDevice::StartDrain(adapter);
  adapter.sendEvent.AttachSink([this, &adapter] { DrainSendRing(adapter); });
}

void CPacketDevice::StopDrain(EmuAdapter& adapter) {
  if (!adapter.sendEvent) return CEmuDevice::StopDrain(adapter);
  adapter.sendEvent.DetachSink();
  adapter.sendEvent = {};
}

void CPacketDevice::SetPromiscuous(EmuAdapter& adapter) {
  if (adapter.socket < 0) return;
  packet_mreq request{};
  request.mr_ifindex = static_cast<int>(if_nametoindex(Narrow(adapter.name).c_str()));
  request.mr_type = PACKET_MR_PROMISC;
  // The membership belongs to the socket and ends when DetachAdapter closes it.
  setsockopt(adapter.socket, SOL_PACKET, PACKET_ADD_MEMBERSHIP, &request, sizeof request);
}

void CPacketDevice::Transmit(EmuAdapter& adapter, const uint8_t* frame, uint32_t length, uint8_t kind, uint8_t flag) {
  if (adapter.socket >= 0) send(adapter.socket, frame, length, 0);
  CEmuDevice::Transmit(adapter, frame, length, kind, flag);
}

bool CPacketDevice::Pump(EmuAdapter& adapter, CSocketBatch& batch) {
  const uint32_t got = batch.Read(adapter.socket);
  const EmuDelivery delivery = Deliver(adapter, batch.Frames(), batch.Count());
  // Refused frames are not retried, as the next Read reuses their buffers. If the ring takes 40 of
  // 64 frames, dropped grows by 24.
  if (delivery.refused) adapter.dropped += batch.Count() - delivery.written;
  // Frames come in bursts: after any, the next call is worth making before the waiter polls.
  return got > 0;
}
