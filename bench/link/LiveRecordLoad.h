// Live-record load for benchmarks of the event link: a plain blocking server on its own thread that sends
// records on the link over loopback, as fast as it can or at a set rate, and the measuring loop on the UI
// thread, which reports records per second and how busy the UI thread was. Any sink can be measured: the
// link benchmark uses a counting sink; a benchmark of a shown view passes the link with the view as sink.
#pragma once

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/EventLink.h"

class CLiveRecordPeer {
 public:
  // Sends the packets in turn, from the first again after the last.
  explicit CLiveRecordPeer(std::vector<std::string> packets) : m_packets(std::move(packets)) {
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(m_listener, 1);
    socklen_t length = sizeof address;
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Run(); });
  }
  ~CLiveRecordPeer() {
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      m_done = true;
    }
    m_wake.notify_one();
    m_thread.join();
    close(m_listener);
  }
  uint16_t Port() const { return m_port; }

  // Sends count records, all at once when perSecond is 0, else spread evenly, a millisecond's share at a time.
  void Push(int64_t count, int64_t perSecond) {
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      m_jobs.push_back({count, perSecond});
    }
    m_wake.notify_one();
  }

 private:
  struct Job {
    int64_t count;
    int64_t perSecond;
  };

  void Run() {
    m_link = accept(m_listener, nullptr, nullptr);
    char registration[kPacketHeaderSize];
    for (size_t got = 0; got < sizeof registration;) {
      const ssize_t n = read(m_link, registration + got, sizeof registration - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    for (;;) {
      std::unique_lock<std::mutex> hold(m_mutex);
      m_wake.wait(hold, [&] { return m_done || !m_jobs.empty(); });
      if (m_done) break;
      const Job job = m_jobs.front();
      m_jobs.erase(m_jobs.begin());
      hold.unlock();
      if (job.perSecond <= 0) {
        Send(job.count);
        continue;
      }
      timespec tick;
      clock_gettime(CLOCK_MONOTONIC, &tick);
      for (int64_t sent = 0, ms = 1; sent < job.count; ++ms) {
        const int64_t due = std::min(job.count, job.perSecond * ms / 1000);
        Send(due - sent);
        sent = due;
        tick.tv_nsec += 1'000'000;
        if (tick.tv_nsec >= 1'000'000'000) {
          tick.tv_nsec -= 1'000'000'000;
          ++tick.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &tick, nullptr);
      }
    }
    close(m_link);
  }

  void Send(int64_t count) {
    m_out.clear();
    for (int64_t i = 0; i < count; ++i) {
      m_out += m_packets[m_next];
      m_next = (m_next + 1) % m_packets.size();
    }
    for (size_t at = 0; at < m_out.size();) {
      const ssize_t n = write(m_link, m_out.data() + at, m_out.size() - at);
      if (n <= 0) return;
      at += static_cast<size_t>(n);
    }
  }

  std::vector<std::string> m_packets;
  size_t m_next = 0;
  std::string m_out;
  int m_listener = -1;
  int m_link = -1;
  uint16_t m_port = 0;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::vector<Job> m_jobs;
  bool m_done = false;
  std::thread m_thread;
};

// CPU time of the calling thread.
inline double ThreadCpuSeconds() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Connects link to a peer sending packets and, per iteration, has it send perRecords records at perSecond (0:
// as fast as it can), turning the event loop until delivered() has grown by as many. The link's sinks must
// be set; delivered counts what they took. Reports items per second, ui_busy (the UI thread's CPU time over
// the wall time, 1 = saturated) and ui_us_per_record.
inline void RunLiveRecordLoad(benchmark::State& state, CEventLink& link, std::vector<std::string> packets,
                              int64_t perIteration, int64_t perSecond, const std::function<int64_t()>& delivered) {
  CLiveRecordPeer peer(std::move(packets));
  link.SetAddress("127.0.0.1");
  link.SetPort(peer.Port());
  link.SetUserId(1);
  link.ConnectToServer();

  int64_t expected = delivered();
  double uiCpu = 0;
  double wall = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadCpuSeconds();
    expected += perIteration;
    peer.Push(perIteration, perSecond);
    while (delivered() < expected) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    uiCpu += ThreadCpuSeconds() - cpuStart;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double records = static_cast<double>(perIteration) * static_cast<double>(state.iterations());
  state.SetItemsProcessed(static_cast<int64_t>(records));
  state.counters["ui_busy"] = wall > 0 ? uiCpu / wall : 0;
  state.counters["ui_us_per_record"] = records > 0 ? uiCpu * 1e6 / records : 0;
  link.Close();
}
