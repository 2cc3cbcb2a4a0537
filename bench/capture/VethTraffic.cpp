/*
 * Sends rounds of stamped broadcast frames from a thread on one end of a veth pair and works out
 * what the receivers in the same process got, forwarded and spent in CPU time. Round takes the
 * next round number and publishes it through the tally, then starts Send, which stamps that number
 * into its frames; receiving threads call Count, which credits frames carrying the current number.
 * The round number and the count are process-wide, so rounds must run one after another. PinTo
 * affects only rounds started after it.
 */
#include "VethTraffic.h"

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "capture/PacketDevice.h"

namespace {

constexpr uint8_t kEtherType[2] = {0x88, 0xB5};  // local experimental
// After the two addresses and the EtherType come the round number in bytes 14 to 17 and the frame
// number in bytes 18 to 21, so 22 bytes is the shortest frame that holds both.
constexpr size_t kRoundOffset = 14;
constexpr size_t kNumberOffset = 18;
constexpr size_t kMinLength = 22;
// Frames go out in a burst every 50 us (as many as the rate asks for, at most kMaxBurst; without a rate, bursts of
// kMaxBurst back to back).
constexpr uint64_t kBurstSpacingNs = 50'000;
constexpr unsigned kMaxBurst = 64;
constexpr auto kPoll = std::chrono::milliseconds(1);
constexpr int64_t kSettleNs = 50'000'000;  // a round ends once nothing more arrived for this long

std::atomic<uint32_t> g_round{0};
std::atomic<int> g_senderCpu{-1};
std::atomic<uint64_t> g_got{0};

int64_t Now(clockid_t clock) {
  timespec time;
  clock_gettime(clock, &time);
  return time.tv_sec * 1'000'000'000LL + time.tv_nsec;
}

timespec AsTimespec(int64_t ns) {
  return {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

// Frames the interface has sent, from the namespace's own /proc/net/dev.
uint64_t TxPackets(const std::string& interface) {
  std::ifstream table("/proc/net/dev");
  std::string line;
  while (std::getline(table, line)) {
    const size_t colon = line.find(':');
    // The table's two heading lines have no colon and are passed over here.
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    name.erase(0, name.find_first_not_of(' '));
    if (name != interface) continue;
    std::istringstream fields(line.substr(colon + 1));
    uint64_t value = 0;
    for (int i = 0; i < 10; ++i) fields >> value;  // 8 receive counters, then sent bytes and sent frames
    return value;
  }
  return 0;
}

}  // namespace

void CVethTally::Count(const uint8_t* frame, size_t length) {
  // The length is tested first, as the reads below reach into byte 17. A late frame of an earlier
  // round fails the number comparison and is not credited to this one.
  if (length < kMinLength || frame[12] != kEtherType[0] || frame[13] != kEtherType[1]) return;
  uint32_t round;
  std::memcpy(&round, frame + kRoundOffset, sizeof round);
  if (round == g_round.load(std::memory_order_relaxed)) g_got.fetch_add(1, std::memory_order_relaxed);
}

void CVethTally::StartRound(uint32_t round) {
  // Round starts its sending thread after both stores, so clearing the count cannot lose a frame
  // of the new round.
  g_got.store(0, std::memory_order_relaxed);
  g_round.store(round, std::memory_order_release);
}

uint64_t CVethTally::Got() { return g_got.load(std::memory_order_relaxed); }

uint32_t CVethTally::Round() { return g_round.load(std::memory_order_relaxed); }

std::vector<int> VethAllowedCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cpus;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
  }
  return cpus;
}

void VethPinThisThread(int cpu) {
  if (cpu < 0) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  sched_setaffinity(0, sizeof set, &set);
}

void CVethSender::PinTo(int cpu) { g_senderCpu = cpu; }

int VethPacketSocket(const char* interface) {
  const int fd = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(ETH_P_ALL));
  if (fd < 0) return -1;
  sockaddr_ll address{};
  address.sll_family = AF_PACKET;
  address.sll_protocol = htons(ETH_P_ALL);
  address.sll_ifindex = static_cast<int>(if_nametoindex(interface));
  const int buffer = kPacketSocketBuffer;
  // SO_RCVBUFFORCE may exceed the system's buffer limit but needs CAP_NET_ADMIN; without it,
  // SO_RCVBUF asks for the same size within that limit.
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      (setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &buffer, sizeof buffer) != 0 &&
       setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer) != 0)) {
    close(fd);
    return -1;
  }
  return fd;
}

CVethSender::CVethSender(const char* peer, const char* captureSide)
    : socket_(VethPacketSocket(peer)), captureSide_(captureSide) {}

CVethSender::~CVethSender() {
  if (socket_ >= 0) close(socket_);
}

int64_t CVethSender::Send(uint32_t round, size_t length, uint64_t frames, uint64_t rate) {
  VethPinThisThread(g_senderCpu);
  const int64_t cpuStart = Now(CLOCK_THREAD_CPUTIME_ID);
  prctl(PR_SET_TIMERSLACK, 1'000UL);  // keeps the bursts on their schedule
  length = std::max(length, kMinLength);
  // At 400,000 frames/s, 50 us hold 20 frames. Below 20,000 the division gives 0, which is raised
  // to 1; above 1,280,000 the burst stays at 64 and the due times below move closer together
  // instead.
  const auto burstSize = static_cast<unsigned>(
      rate ? std::clamp<uint64_t>(rate * kBurstSpacingNs / 1'000'000'000, 1, kMaxBurst) : kMaxBurst);
  std::vector<uint8_t> bytes(burstSize * length, 0x3C);
  iovec vectors[kMaxBurst];
  mmsghdr messages[kMaxBurst] = {};
  for (unsigned i = 0; i < burstSize; ++i) {
    uint8_t* frame = bytes.data() + i * length;
    std::memset(frame, 0xFF, 6);
    std::memset(frame + 6, 0x02, 6);
    std::memcpy(frame + 12, kEtherType, 2);
    std::memcpy(frame + kRoundOffset, &round, sizeof round);
    vectors[i] = {frame, length};
    messages[i].msg_hdr.msg_iov = &vectors[i];
    messages[i].msg_hdr.msg_iovlen = 1;
  }
  const int64_t start = Now(CLOCK_MONOTONIC);
  uint64_t sent = 0;
  while (sent < frames) {
    // The last burst may be shorter: 32,768 frames in bursts of 20 leave 8 for the end.
    const auto burst = static_cast<unsigned>(std::min<uint64_t>(burstSize, frames - sent));
    for (unsigned i = 0; i < burst; ++i) {
      const auto number = static_cast<uint32_t>(sent + i);
      std::memcpy(bytes.data() + i * length + kNumberOffset, &number, sizeof number);
    }
    if (rate) {
      // The due time counts from the round's start, so oversleeping does not add up: at 400,000
      // frames/s the burst after 20 frames is due at 50,000 ns. A due time already past returns at
      // once, which lets a late sender catch up.
      const timespec due = AsTimespec(start + static_cast<int64_t>(sent * 1'000'000'000 / rate));
      clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr);
    }
    const int put = sendmmsg(socket_, messages, burst, 0);
    // The kernel may take only part of a burst; the next pass then numbers its frames from the
    // first one not taken.
    if (put > 0) sent += static_cast<unsigned>(put);
  }
  return Now(CLOCK_THREAD_CPUTIME_ID) - cpuStart;
}

VethRoundResult CVethSender::Round(size_t length, uint64_t frames, uint64_t rate) {
  const uint32_t round = CVethTally::Round() + 1;
  CVethTally::StartRound(round);
  VethRoundResult result;
  result.sent = frames;
  const uint64_t txStart = TxPackets(captureSide_);
  const int64_t processStart = Now(CLOCK_PROCESS_CPUTIME_ID);
  const int64_t ownStart = Now(CLOCK_THREAD_CPUTIME_ID);
  const int64_t start = Now(CLOCK_MONOTONIC);

  std::atomic<bool> sendDone{false};
  std::thread sender([&] {
    result.sendCpuNs = Send(round, length, frames, rate);
    sendDone.store(true, std::memory_order_release);
  });
  int64_t lastArrival = start;
  for (uint64_t seen = 0;;) {
    std::this_thread::sleep_for(kPoll);
    const int64_t now = Now(CLOCK_MONOTONIC);
    const uint64_t got = CVethTally::Got();
    if (got != seen) {
      seen = got;
      lastArrival = now;
    }
    // Silence counts only once sending is over, so a slow rate cannot end the round early. If
    // nothing arrives, lastArrival stays at start and wallNs becomes 0.
    if (sendDone.load(std::memory_order_acquire) && (got >= frames || now - std::max(lastArrival, start) > kSettleNs)) {
      break;
    }
  }
  sender.join();
  result.got = CVethTally::Got();
  result.wallNs = lastArrival - start;
  // What forwards goes out a little after it arrived: wait until the count stands still for 20 ms (1 s at most).
  uint64_t sentOut = TxPackets(captureSide_);
  // Without forwarding the count does not move, and the loop ends after 20 quiet polls.
  for (int poll = 0, quiet = 0; poll < 1000 && quiet < 20 && sentOut - txStart < result.got; ++poll) {
    std::this_thread::sleep_for(kPoll);
    const uint64_t now = TxPackets(captureSide_);
    quiet = now == sentOut ? quiet + 1 : 0;
    sentOut = now;
  }
  result.forwarded = sentOut - txStart;
  // The process clock also holds threads that have ended, so the joined sender must be subtracted
  // too: 90 ms in all, less 5 ms here and 40 ms sending, leaves 45 ms for the receivers. Reading
  // it after the wait above includes the cost of forwarding.
  result.receiveCpuNs =
      Now(CLOCK_PROCESS_CPUTIME_ID) - processStart - (Now(CLOCK_THREAD_CPUTIME_ID) - ownStart) - result.sendCpuNs;
  return result;
}
