// Throughput of the capture library: frames from an injecting driver thread through the receive ring to the
// packet callback (64 and 1,500 bytes), the send ring from several threads; and, as root, in a network namespace
// of its own, rounds of frames sent at a steady rate over a veth pair into a plain AF_PACKET read loop and into the
// library on its AF_PACKET backend, in turn, each capturing only or forwarding every frame back out, with frames/s,
// got/sent and CPU per frame of both sides. The namespace part runs in a child process of the same run, because
// the driver backend is chosen once per process. On a busy machine run it as `chrt -f 10 bench_CaptureBench`, so
// that other work disturbs the rounds less.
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

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "VethTraffic.h"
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

// Registered in the process that runs them, so the veth child runs only its own and the parent only these.
void RegisterEmulatedBenchmarks() {
  benchmark::RegisterBenchmark("BM_InjectToCallback", BM_InjectToCallback)->Arg(64)->Arg(1500)->UseRealTime();
  benchmark::RegisterBenchmark("BM_SendRing", BM_SendRing)->ThreadRange(1, 8)->UseRealTime();
}

// The veth part: rounds of the same frames into a plain loop and into the library, one round each in turn, so
// that both sides meet the same load on the machine; capture only, and forwarding every frame back out.

constexpr uint64_t kRoundFrames = 32768;

bool Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// A plain AF_PACKET read loop on a thread of its own: one recvfrom per frame, counted as the library's callback
// counts; forwarding, every frame that did not leave this host goes straight back out.
class CPlainLoop {
 public:
  explicit CPlainLoop(bool forward) : socket_(VethPacketSocket(kCaptureSide)), forward_(forward) {
    const timeval wake = {0, 20'000};  // to see the stop flag
    if (socket_ >= 0) setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &wake, sizeof wake);
    if (socket_ >= 0) thread_ = std::thread(&CPlainLoop::Run, this);
  }
  ~CPlainLoop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (socket_ >= 0) close(socket_);
  }
  bool ok() const { return socket_ >= 0; }

 private:
  void Run() {
    std::vector<uint8_t> buffer(65536);
    while (!stop_.load(std::memory_order_relaxed)) {
      sockaddr_ll from{};
      socklen_t fromLength = sizeof from;
      const ssize_t got =
          recvfrom(socket_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
      if (got < 0) continue;
      CVethTally::Count(buffer.data(), static_cast<size_t>(got));
      if (forward_ && from.sll_pkttype != PACKET_OUTGOING) send(socket_, buffer.data(), static_cast<size_t>(got), 0);
    }
  }

  int socket_;
  bool forward_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

void TallyPacket(CAPDLL_HANDLE, void*, const uint8_t* frame, uint32_t length, uint8_t*, uint8_t*) {
  CVethTally::Count(frame, length);
}

// The library's adapter on the capture side, open while the object lives.
class CLibraryAdapter {
 public:
  explicit CLibraryAdapter(uint32_t workMode)
      : handle_(CAPDLL_OpenAdaptComAndCap(kCaptureSideWide, workMode, TallyPacket, nullptr)) {}
  ~CLibraryAdapter() {
    if (handle_) CAPDLL_CloseAdapt(handle_);
  }
  bool ok() const { return handle_ != nullptr; }

 private:
  CAPDLL_HANDLE handle_;
};

struct VethSide {
  VethRoundResult total;
  int64_t rounds = 0;

  void Add(const VethRoundResult& round) {
    total.sent += round.sent;
    total.got += round.got;
    total.forwarded += round.forwarded;
    total.receiveCpuNs += round.receiveCpuNs;
    total.sendCpuNs += round.sendCpuNs;
    total.wallNs += round.wallNs;
    ++rounds;
  }
  double Got() const { return static_cast<double>(std::max<uint64_t>(total.got, 1)); }
  double CpuPerFrame() const { return static_cast<double>(total.receiveCpuNs) / Got(); }
  // Frames/s, got/sent, the receive side's CPU per frame got and the sender's per frame sent (its share holds the
  // kernel's delivery of each frame to the receivers).
  void Report(benchmark::State& state, const std::string& side, bool forwarding) const {
    state.counters[side + "_fps"] = Got() * 1e9 / static_cast<double>(std::max<int64_t>(total.wallNs, 1));
    state.counters[side + "_got/sent"] = static_cast<double>(total.got) / static_cast<double>(total.sent);
    state.counters[side + "_cpu_ns"] = CpuPerFrame();
    state.counters[side + "_send_cpu_ns"] = static_cast<double>(total.sendCpuNs) / static_cast<double>(total.sent);
    if (forwarding) state.counters[side + "_fwd/got"] = static_cast<double>(total.forwarded) / Got();
  }
};

// Each iteration sends one round into the plain loop and one into the library; the iteration's time is the
// library's round. Work mode 2 forwards every received frame and leaves promiscuous mode off.
void RunComparison(benchmark::State& state, bool forwarding) {
  const auto length = static_cast<size_t>(state.range(0));
  const auto rate = static_cast<uint64_t>(state.range(1));
  uint8_t list[256];
  uint32_t listLength = sizeof list;
  CAPDLL_GetAdaptLists(list, &listLength, nullptr);
  CVethSender sender(kPeerSide, kCaptureSide);
  if (!sender.ok()) return state.SkipWithError("no packet socket on the veth pair");
  VethSide plain, library;
  for (auto _ : state) {
    {
      CPlainLoop loop(forwarding);
      if (!loop.ok()) return state.SkipWithError("no packet socket on the veth pair");
      plain.Add(sender.Round(length, kRoundFrames, rate));
    }
    CLibraryAdapter adapter(forwarding ? CAPDLL_WORKMODE_NOPROMISC : CAPDLL_WORKMODE_NOFORWARD);
    if (!adapter.ok()) return state.SkipWithError("cannot open the veth adapter");
    const VethRoundResult round = sender.Round(length, kRoundFrames, rate);
    library.Add(round);
    state.SetIterationTime(static_cast<double>(std::max<int64_t>(round.wallNs, 1)) / 1e9);
  }
  state.SetItemsProcessed(static_cast<int64_t>(library.total.got));
  plain.Report(state, "plain", forwarding);
  library.Report(state, "lib", forwarding);
  state.counters["lib/plain_cpu"] = library.CpuPerFrame() / plain.CpuPerFrame();
}

void BM_VethCapture(benchmark::State& state) { RunComparison(state, false); }
void BM_VethForward(benchmark::State& state) { RunComparison(state, true); }

void RegisterVethBenchmarks() {
  for (auto* bench : {benchmark::RegisterBenchmark("BM_VethCapture", BM_VethCapture),
                      benchmark::RegisterBenchmark("BM_VethForward", BM_VethForward)}) {
    for (int64_t length : {64, 1500}) {
      for (int64_t rate : {100'000, 200'000, 400'000, 0}) bench->Args({length, rate});
    }
    bench->ArgNames({"len", "rate"})->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
  }
}

int RunBenchmarks(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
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
    // The receiving threads (the plain loop's and the library's) start from this thread and share its CPU, and
    // the sender keeps to another: both sides run in the same places, so that their CPU figures compare.
    const std::vector<int> cpus = VethAllowedCpus();
    if (cpus.size() >= 2) {
      VethPinThisThread(cpus[cpus.size() - 1]);
      CVethSender::PinTo(cpus[cpus.size() - 2]);
    }
    RegisterVethBenchmarks();
    RunBenchmarks(argc, argv);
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
  RegisterEmulatedBenchmarks();
  return RunBenchmarks(argc, argv);
}
