// The AF_PACKET backend on real frames: inside a network namespace that the test makes itself, with a veth pair,
// frames sent into the peer arrive through the packet callback (every one once and in order, whether the backend
// takes them from its socket one at a time or in batches), and frames sent with CAPDLL_SendPacket or forwarded
// arrive on the peer. Runs only as root and skips otherwise; the namespace is removed afterwards.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "capture/EmuControl.h"
#include "capture/include/QXCapDll.h"

namespace {

constexpr uint16_t kTestEtherType = 0x88B5;  // local experimental
constexpr char kCaptureSide[] = "qxcap0";
constexpr char kPeerSide[] = "qxpeer0";

std::mutex g_mutex;
std::condition_variable g_changed;
std::vector<std::vector<uint8_t>> g_frames;

void OnPacket(CAPDLL_HANDLE, void*, const uint8_t* frame, uint32_t length, uint8_t*, uint8_t*) {
  if (length < 14 || frame[12] != (kTestEtherType >> 8) || frame[13] != (kTestEtherType & 0xFF)) return;
  {
    std::lock_guard lock(g_mutex);
    g_frames.emplace_back(frame, frame + length);
  }
  g_changed.notify_all();
}

bool Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::vector<uint8_t> TestFrame(const uint8_t source[6], uint8_t marker, size_t length) {
  std::vector<uint8_t> frame(length, marker);
  std::memset(frame.data(), 0xFF, 6);
  std::memcpy(frame.data() + 6, source, 6);
  frame[12] = kTestEtherType >> 8;
  frame[13] = kTestEtherType & 0xFF;
  return frame;
}

class NetnsTest : public ::testing::Test {
 protected:
  std::string ns = "qxcaptest" + std::to_string(getpid());
  int home = -1;  // this thread's own namespace
  int peer = -1;  // raw socket on the peer side
  uint8_t peerMac[6] = {};
  uint8_t captureMac[6] = {};

  void SetUp() override {
    {
      std::lock_guard lock(g_mutex);
      g_frames.clear();
    }
    if (geteuid() != 0) GTEST_SKIP() << "needs root for a network namespace";
    if (!Shell("ip netns add " + ns)) GTEST_SKIP() << "cannot create a network namespace";
    ASSERT_TRUE(Shell("ip -n " + ns + " link add " + kCaptureSide + " type veth peer name " + kPeerSide));
    ASSERT_TRUE(Shell("ip -n " + ns + " link set " + kCaptureSide + " up"));
    ASSERT_TRUE(Shell("ip -n " + ns + " link set " + kPeerSide + " up"));
    home = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    const int inside = open(("/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(home, 0);
    ASSERT_GE(inside, 0);
    ASSERT_EQ(setns(inside, CLONE_NEWNET), 0);  // this thread, and the threads it starts from here on
    close(inside);
    ASSERT_TRUE(ReadMac(kPeerSide, peerMac));
    ASSERT_TRUE(ReadMac(kCaptureSide, captureMac));
    peer = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(ETH_P_ALL));
    ASSERT_GE(peer, 0);
    sockaddr_ll address{};
    address.sll_family = AF_PACKET;
    address.sll_protocol = htons(ETH_P_ALL);
    address.sll_ifindex = static_cast<int>(if_nametoindex(kPeerSide));
    ASSERT_EQ(bind(peer, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    setenv("QXCAP_DRIVER", (std::string("afpacket:") + kCaptureSide).c_str(), 1);
  }

  void TearDown() override {
    CAPDLL_StopCapturePacket();
    if (peer >= 0) close(peer);
    if (home >= 0) {
      setns(home, CLONE_NEWNET);
      close(home);
      Shell("ip netns del " + ns);
    }
  }

  static bool ReadMac(const char* name, uint8_t mac[6]) {
    const int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, name, IFNAMSIZ - 1);
    const bool ok = probe >= 0 && ioctl(probe, SIOCGIFHWADDR, &request) == 0;
    if (ok) std::memcpy(mac, request.ifr_hwaddr.sa_data, 6);
    if (probe >= 0) close(probe);
    return ok;
  }

  CAPDLL_HANDLE OpenCapture(uint32_t workMode = CAPDLL_WORKMODE_NOFORWARD) {
    uint8_t list[256];
    uint32_t length = sizeof list;
    if (CAPDLL_GetAdaptLists(list, &length, nullptr) != 1) return nullptr;
    const std::u16string name(kCaptureSide, kCaptureSide + sizeof kCaptureSide - 1);
    return CAPDLL_OpenAdaptComAndCap(name.c_str(), workMode, OnPacket, nullptr);
  }

  // The next frame of the test's type that reaches the peer, or an empty one after two seconds.
  std::vector<uint8_t> ReceiveOnPeer() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    uint8_t buffer[2048];
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd wait = {peer, POLLIN, 0};
      if (poll(&wait, 1, 100) <= 0) continue;
      const ssize_t got = recv(peer, buffer, sizeof buffer, 0);
      if (got >= 14 && buffer[12] == (kTestEtherType >> 8) && buffer[13] == (kTestEtherType & 0xFF)) {
        return std::vector<uint8_t>(buffer, buffer + got);
      }
    }
    return {};
  }
};

TEST_F(NetnsTest, FramesCrossTheVethPairBothWays) {
  uint8_t list[256];
  uint32_t length = sizeof list;
  ASSERT_EQ(CAPDLL_GetAdaptLists(list, &length, nullptr), 1);
  const std::u16string name(kCaptureSide, kCaptureSide + sizeof kCaptureSide - 1);
  ASSERT_EQ(length, (name.size() + 2) * 2);
  EXPECT_EQ(std::memcmp(list, name.c_str(), name.size() * 2), 0);
  ADAPTINFO info;
  ASSERT_EQ(CAPDLL_GetAdaptInfo(name.c_str(), &info), 1);
  EXPECT_EQ(std::memcmp(info.byMac, captureMac, 6), 0);

  CAPDLL_HANDLE handle = CAPDLL_OpenAdaptComAndCap(name.c_str(), CAPDLL_WORKMODE_NOFORWARD, OnPacket, nullptr);
  ASSERT_NE(handle, nullptr);

  constexpr int kFrames = 20;
  for (int i = 0; i < kFrames; ++i) {
    const std::vector<uint8_t> frame = TestFrame(peerMac, static_cast<uint8_t>(i), 60 + i);
    ASSERT_EQ(send(peer, frame.data(), frame.size(), 0), static_cast<ssize_t>(frame.size()));
  }
  {
    std::unique_lock lock(g_mutex);
    ASSERT_TRUE(g_changed.wait_for(lock, std::chrono::seconds(5), [] { return g_frames.size() == kFrames; }));
    for (int i = 0; i < kFrames; ++i) {
      ASSERT_EQ(g_frames[i].size(), 60u + i);
      EXPECT_EQ(std::memcmp(g_frames[i].data() + 6, peerMac, 6), 0);
      EXPECT_EQ(g_frames[i][20], i);
    }
  }

  const std::vector<uint8_t> outgoing = TestFrame(captureMac, 0xC3, 100);
  ASSERT_EQ(CAPDLL_SendPacket(handle, outgoing.data(), static_cast<uint32_t>(outgoing.size())), 1);
  EXPECT_EQ(ReceiveOnPeer(), outgoing);
  CAPDLL_CloseAdapt(handle);
}

TEST_F(NetnsTest, ForwardedFramesGoBackOutInOrder) {
  CAPDLL_HANDLE handle = OpenCapture(CAPDLL_WORKMODE_NOPROMISC);  // forwards what it receives
  ASSERT_NE(handle, nullptr);
  constexpr int kFrames = 50;
  for (int i = 0; i < kFrames; ++i) {
    const std::vector<uint8_t> frame = TestFrame(peerMac, static_cast<uint8_t>(i), 64 + i);
    ASSERT_EQ(send(peer, frame.data(), frame.size(), 0), static_cast<ssize_t>(frame.size()));
  }
  for (int i = 0; i < kFrames; ++i) {
    EXPECT_EQ(ReceiveOnPeer(), TestFrame(peerMac, static_cast<uint8_t>(i), 64 + i)) << "frame " << i;
  }
  CAPDLL_CloseAdapt(handle);
}

// Frames taken from the socket one at a time and 64 at a time: each frame sent arrives once, in order and whole.
// The peer keeps at most a few hundred frames in flight, far less than the socket and the ring hold, so that a
// frame can only go missing through the library.
class NetnsBatchTest : public NetnsTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(NetnsBatchTest, EveryFrameArrivesOnceInOrder) {
  const QXCapEmuControl* emu = QXCapTestControl();
  ASSERT_NE(emu, nullptr);
  emu->SetFeedBatch(GetParam());
  CAPDLL_HANDLE handle = OpenCapture();
  ASSERT_NE(handle, nullptr);

  constexpr uint32_t kFrames = 3000;
  constexpr size_t kInFlight = 300;
  auto lengthOf = [](uint32_t number) -> size_t { return 60 + number * 37 % 1455; };  // up to a full 1,514
  auto numberOf = [](const std::vector<uint8_t>& frame) {
    uint32_t number;
    std::memcpy(&number, frame.data() + 14, sizeof number);
    return number;
  };
  for (uint32_t number = 0; number <= kFrames; ++number) {
    {
      std::unique_lock lock(g_mutex);
      ASSERT_TRUE(
          g_changed.wait_for(lock, std::chrono::seconds(5), [&] { return g_frames.size() + kInFlight > number; }))
          << "stalled after " << g_frames.size() << " frames";
    }
    // The last frame closes the run: anything before it has arrived by then.
    std::vector<uint8_t> frame = TestFrame(peerMac, static_cast<uint8_t>(number), lengthOf(number));
    std::memcpy(frame.data() + 14, &number, sizeof number);
    ASSERT_EQ(send(peer, frame.data(), frame.size(), 0), static_cast<ssize_t>(frame.size()));
  }
  std::unique_lock lock(g_mutex);
  ASSERT_TRUE(g_changed.wait_for(lock, std::chrono::seconds(5),
                                 [&] { return !g_frames.empty() && numberOf(g_frames.back()) == kFrames; }))
      << g_frames.size() << " frames arrived";
  ASSERT_EQ(g_frames.size(), kFrames + 1);
  for (uint32_t number = 0; number <= kFrames; ++number) {
    const std::vector<uint8_t>& frame = g_frames[number];
    ASSERT_EQ(numberOf(frame), number);
    ASSERT_EQ(frame.size(), lengthOf(number)) << "frame " << number;
    ASSERT_EQ(frame.back(), static_cast<uint8_t>(number)) << "frame " << number;
  }
  lock.unlock();
  CAPDLL_CloseAdapt(handle);
}

INSTANTIATE_TEST_SUITE_P(Table, NetnsBatchTest, ::testing::Values(1u, 64u),
                         [](const auto& info) { return "Batch" + std::to_string(info.param); });

}  // namespace
