// The event link's decoding threads: woken when the link has framed records, each takes the next run of
// them from the link's parser, unscrambles, decompresses and splits them, and leaves the run to be handed on
// once every earlier run has been, so that records leave in arrival order. No thread waits for a slower
// one: the thread that completes the order hands on every run that is ready. They never call a sink and
// never wait for the UI thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/PacketParser.h"

class CEventDecoder {
 public:
  // Takes one batch of decoded records, in arrival order, on a decoding thread; it may move them out. Never
  // called on two threads at once.
  using BatchHandler = std::function<void(std::vector<LinkPacket>& batch)>;
  // Records in one run at most, so that the first records of a long burst need not wait for the last.
  static constexpr size_t kMaxBatch = 64;
  // Decoding one record costs more than framing and routing it: one thread per core but the UI thread's, at
  // least two and at most eight (more would only wait for their turn to hand on).
  static constexpr int kMinThreads = 2;
  static constexpr int kMaxThreads = 8;
  static int DefaultThreads();
  // The name each thread carries, as the system shows it.
  static constexpr const char* kThreadName = "event-decoder";

  CEventDecoder(CPacketParser& parser, BatchHandler handler, int threads = DefaultThreads());
  // Stops the threads.
  ~CEventDecoder();
  CEventDecoder(const CEventDecoder&) = delete;
  CEventDecoder& operator=(const CEventDecoder&) = delete;

  // Starts the threads; their first pass takes what is already framed. False when they are already running.
  bool Start();
  // Lets each thread hand on the run it is decoding and waits for them to end, without a time limit.
  // Records not yet taken stay in the parser.
  void Stop();
  bool IsRunning() const { return !m_threads.empty(); }

  // Wakes a thread; called after a receive that left records in the parser.
  void NotifyDataReady();

  // Decodes every record the parser holds and hands them on, in runs, on the calling thread, while the
  // threads are stopped.
  void DecodeQueued();

 private:
  // What one decoding thread works with.
  struct Lane {
    CPacketDecoder decoder;
    std::vector<std::string> wires;
  };

  void ThreadProc(Lane& lane);
  // Under m_mutex: takes the next run of framed records and its turn; false when none is framed.
  bool Claim(Lane& lane, uint64_t& turn);
  // Decodes the claimed run and leaves it for its turn; hands on every run whose turn has come unless another
  // thread is doing so.
  void DecodeAndHandOn(Lane& lane, uint64_t turn);

  CPacketParser& m_parser;
  BatchHandler m_handler;
  std::vector<std::unique_ptr<Lane>> m_lanes;

  std::mutex m_mutex;  // covers the flags, the turns and the decoded runs
  std::condition_variable m_wake;
  bool m_dataReady = false;
  bool m_stop = false;
  uint64_t m_claimed = 0;                                 // runs taken from the parser
  uint64_t m_handed = 0;                                  // runs handed on; the run with this number is next
  std::map<uint64_t, std::vector<LinkPacket>> m_decoded;  // runs not handed on yet, by turn
  bool m_handing = false;                                 // a thread is handing runs on
  std::vector<std::thread> m_threads;
};
