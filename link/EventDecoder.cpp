#include "link/EventDecoder.h"

#include <pthread.h>

#include <algorithm>

int CEventDecoder::DefaultThreads() {
  // 0 when the system does not tell.
  const auto cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores - 1, kMinThreads, kMaxThreads);
}

CEventDecoder::CEventDecoder(CPacketParser& parser, BatchHandler handler, int threads)
    : m_parser(parser), m_handler(std::move(handler)) {
  for (int i = 0; i < std::max(threads, 1); ++i) m_lanes.push_back(std::make_unique<Lane>());
}

CEventDecoder::~CEventDecoder() { Stop(); }

bool CEventDecoder::Start() {
  if (!m_threads.empty()) return false;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_stop = false;
    m_dataReady = true;
  }
  for (const auto& lane : m_lanes) m_threads.emplace_back(&CEventDecoder::ThreadProc, this, std::ref(*lane));
  return true;
}

void CEventDecoder::Stop() {
  if (m_threads.empty()) return;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_stop = true;
  }
  m_wake.notify_all();
  for (std::thread& thread : m_threads) thread.join();
  m_threads.clear();
  std::lock_guard<std::mutex> hold(m_mutex);
  m_stop = false;
}

void CEventDecoder::NotifyDataReady() {
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_dataReady = true;
  }
  m_wake.notify_one();
}

void CEventDecoder::ThreadProc(Lane& lane) {
  pthread_setname_np(pthread_self(), kThreadName);
  for (;;) {
    uint64_t turn = 0;
    {
      std::unique_lock<std::mutex> hold(m_mutex);
      m_wake.wait(hold, [this] { return m_stop || m_dataReady; });
      if (m_stop) return;
      if (!Claim(lane, turn)) {
        // Cleared under the lock that the receiving side takes to raise it, so no wake is lost.
        m_dataReady = false;
        continue;
      }
    }
    // More than one run waiting: another thread can start on the next.
    if (m_parser.HasMessages()) m_wake.notify_one();
    DecodeAndHandOn(lane, turn);
  }
}

bool CEventDecoder::Claim(Lane& lane, uint64_t& turn) {
  lane.wires.resize(kMaxBatch);
  size_t count = 0;
  while (count < kMaxBatch && m_parser.PopWire(lane.wires[count])) ++count;
  lane.wires.resize(count);
  if (count == 0) return false;
  turn = m_claimed++;
  return true;
}

void CEventDecoder::DecodeAndHandOn(Lane& lane, uint64_t turn) {
  std::vector<LinkPacket> run(lane.wires.size());
  for (size_t i = 0; i < run.size(); ++i) lane.decoder.Decode(lane.wires[i], run[i].header, run[i].fields);
  std::unique_lock<std::mutex> hold(m_mutex);
  m_decoded.emplace(turn, std::move(run));
  // The thread handing on takes this run too when its turn comes; a stop lets every thread that holds a run
  // leave it here first, so each earlier turn comes.
  if (m_handing) return;
  m_handing = true;
  for (auto next = m_decoded.find(m_handed); next != m_decoded.end(); next = m_decoded.find(m_handed)) {
    std::vector<LinkPacket> batch = std::move(next->second);
    m_decoded.erase(next);
    hold.unlock();
    // Only the thread that set m_handing gets here, so the handler runs on one thread at a time.
    m_handler(batch);
    hold.lock();
    ++m_handed;
  }
  m_handing = false;
}

void CEventDecoder::DecodeQueued() {
  Lane& lane = *m_lanes.front();
  for (;;) {
    uint64_t turn = 0;
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      if (!Claim(lane, turn)) return;
    }
    DecodeAndHandOn(lane, turn);
  }
}
