// Throughput of the capture library: frames from an injecting driver thread through the receive ring to the
// packet callback (64 and 1,500 bytes), the send ring from several threads; and, as root, in a network namespace
// of its own, frames from a sending thread over a veth pair, taken by a plain AF_PACKET read loop and by the
// library on its AF_PACKET backend. The namespace part runs in a child process of the same run, because the
// driver backend is chosen once per process.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "capture/EmuControl.h"
#include "capture/include/QXCapDll.h"

namespace {

constexpr uint64_t kBatch = 16384;
constexpr char kCaptureSide[] = "qxbench0";
constexpr char16_t kCaptureSideWide[] = u"qxbench0";
constexpr char kPeerSide[] = "qxbenchp0";

std::atomic<uint64_t> g_callbacks{0};

void CountPacket(CAPDLL_HANDLE, void*, const uint8_t*, uint32_t, uint8_t*, uint8_t*) {
  g_callbacks.fetch_add(1, std::memory_order_release);
}

void WaitForCallbacks(uint64_t target) {
  while (g_callbacks.load(std::memory_order_acquire) < target) std::this_thread::yield();
}

void Report(benchmark::State& state, uint64_t frames, uint64_t length) {
  state.SetItemsProcessed(static_cast<int64_t>(frames));
  state.SetBytesProcessed(static_cast<int64_t>(frames * length));
}

// The emulated device with emu0 open for capture and emu1 open for sending, once per process.
struct EmulatedLibrary {
  const QXCapEmuControl* emu = QXCapTestControl();
  CAPDLL_HANDLE capture = nullptr;
  CAPDLL_HANDLE send = nullptr;

  EmulatedLibrary() {
    emu->Reset();
    emu->KeepSent(0);
    uint8_t list[256];
    uint32_t length = sizeof list;
    CAPDLL_GetAdaptLists(list, &length, nullptr);
    capture = CAPDLL_OpenAdaptComAndCap(u"emu0", CAPDLL_WORKMODE_NOFORWARD, CountPacket, nullptr);
    send = CAPDLL_OpenAdaptOnlyCommunicate(u"emu1", CAPDLL_WORKMODE_NOFORWARD, 0, nullptr, nullptr);
  }
};

EmulatedLibrary& Emulated() {
  static EmulatedLibrary* library = new EmulatedLibrary;
  return *library;
}

void BM_InjectToCallback(benchmark::State& state) {
  EmulatedLibrary& library = Emulated();
  if (!library.capture) return state.SkipWithError("cannot open the emulated adapter");
  const auto length = static_cast<uint32_t>(state.range(0));
  const std::vector<uint8_t> frame(length, 0x5A);
  for (auto _ : state) {
    const uint64_t target = g_callbacks.load() + kBatch;
    for (uint64_t i = 0; i < kBatch; ++i) {
      while (!library.emu->Inject(0, frame.data(), length, 1, 0)) std::this_thread::yield();  // ring full
    }
    WaitForCallbacks(target);
  }
  Report(state, state.iterations() * kBatch, length);
}
BENCHMARK(BM_InjectToCallback)->Arg(64)->Arg(1500)->UseRealTime();

void BM_SendRing(benchmark::State& state) {
  EmulatedLibrary& library = Emulated();
  if (!library.send) return state.SkipWithError("cannot open the emulated adapter");
  const uint8_t frame[64] = {};
  uint64_t written = 0, lost = 0;
  for (auto _ : state) {
    if (CAPDLL_SendPacket(library.send, frame, sizeof frame)) {
      ++written;
    } else {
      ++lost;
    }
  }
  Report(state, written, sizeof frame);
  state.counters["lost"] = benchmark::Counter(static_cast<double>(lost), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SendRing)->ThreadRange(1, 8)->UseRealTime();

// The veth part.

bool Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

int PacketSocket(const char* interface) {
  const int fd = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(ETH_P_ALL));
  sockaddr_ll address{};
  address.sll_family = AF_PACKET;
  address.sll_protocol = htons(ETH_P_ALL);
  address.sll_ifindex = static_cast<int>(if_nametoindex(interface));
  if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Sends frames of one length into the peer side until stopped.
class PeerSender {
 public:
  explicit PeerSender(size_t length) : socket_(PacketSocket(kPeerSide)) {
    std::vector<uint8_t> frame(length, 0x3C);
    std::memset(frame.data(), 0xFF, 6);
    frame[12] = 0x88;
    frame[13] = 0xB5;
    thread_ = std::thread([this, frame] {
      while (!stop_.load(std::memory_order_relaxed)) send(socket_, frame.data(), frame.size(), 0);
    });
  }
  ~PeerSender() {
    stop_ = true;
    thread_.join();
    close(socket_);
  }
  bool ok() const { return socket_ >= 0; }

 private:
  int socket_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

void BM_VethPlainPacketRead(benchmark::State& state) {
  const auto length = static_cast<size_t>(state.range(0));
  const int reader = PacketSocket(kCaptureSide);
  PeerSender sender(length);
  if (reader < 0 || !sender.ok()) return state.SkipWithError("no packet socket on the veth pair");
  std::vector<uint8_t> buffer(65536);
  uint64_t frames = 0;
  for (auto _ : state) {
    if (recv(reader, buffer.data(), buffer.size(), 0) == static_cast<ssize_t>(length)) ++frames;
  }
  close(reader);
  Report(state, frames, length);
}
BENCHMARK(BM_VethPlainPacketRead)->Arg(64)->Arg(1500)->UseRealTime();

void BM_VethLibraryCallback(benchmark::State& state) {
  const auto length = static_cast<size_t>(state.range(0));
  uint8_t list[256];
  uint32_t listLength = sizeof list;
  CAPDLL_GetAdaptLists(list, &listLength, nullptr);
  CAPDLL_HANDLE handle = CAPDLL_OpenAdaptComAndCap(kCaptureSideWide, CAPDLL_WORKMODE_NOPROMISC, CountPacket, nullptr);
  if (!handle) return state.SkipWithError("cannot open the veth adapter");
  PeerSender sender(length);
  for (auto _ : state) WaitForCallbacks(g_callbacks.load() + kBatch / 16);
  Report(state, state.iterations() * (kBatch / 16), length);
  CAPDLL_CloseAdapt(handle);
}
BENCHMARK(BM_VethLibraryCallback)->Arg(64)->Arg(1500)->UseRealTime();

int RunBenchmarks(int argc, char** argv, const char* filter) {
  std::vector<char*> args(argv, argv + argc);
  std::string filterArg = std::string("--benchmark_filter=") + filter;
  args.push_back(filterArg.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// In the child: a namespace with the veth pair, entered by this thread before the library chooses its driver.
int RunVeth(int argc, char** argv) {
  const std::string ns = "qxcapbench" + std::to_string(getpid());
  if (!Shell("ip netns add " + ns)) return 0;
  bool ready = Shell("ip -n " + ns + " link add " + kCaptureSide + " type veth peer name " + kPeerSide) &&
               Shell("ip -n " + ns + " link set " + kCaptureSide + " up") &&
               Shell("ip -n " + ns + " link set " + kPeerSide + " up");
  const int home = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
  const int inside = open(("/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC);
  ready = ready && home >= 0 && inside >= 0 && setns(inside, CLONE_NEWNET) == 0;
  if (inside >= 0) close(inside);
  if (ready) {
    setenv("QXCAP_DRIVER", (std::string("afpacket:") + kCaptureSide).c_str(), 1);
    RunBenchmarks(argc, argv, "BM_Veth");
    CAPDLL_StopCapturePacket();
  }
  if (home >= 0) {
    setns(home, CLONE_NEWNET);
    close(home);
  }
  Shell("ip netns del " + ns);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QXCAP_BENCH_VETH")) return RunVeth(argc, argv);
  if (geteuid() == 0) {
    const pid_t child = fork();
    if (child == 0) {
      setenv("QXCAP_BENCH_VETH", "1", 1);
      execv("/proc/self/exe", argv);
      _exit(127);
    }
    if (child > 0) waitpid(child, nullptr, 0);
  }
  return RunBenchmarks(argc, argv, "BM_InjectToCallback|BM_SendRing");
}
