// The event link's decoding thread: woken when the link has framed records, it pops them from the link's
// parser, unscrambles, decompresses and splits each, and hands them on in arrival order, a batch at a time.
// It never calls a sink and never waits for the UI thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "link/PacketParser.h"

class CEventDecoder {
 public:
  // Takes one batch of decoded records, in arrival order, on the decoding thread; it may move them out.
  using BatchHandler = std::function<void(std::vector<LinkPacket>& batch)>;
  // Records handed on at once at most, so that the first records of a long burst need not wait for the last.
  static constexpr size_t kMaxBatch = 128;

  CEventDecoder(CPacketParser& parser, BatchHandler handler);
  // Stops the thread.
  ~CEventDecoder();
  CEventDecoder(const CEventDecoder&) = delete;
  CEventDecoder& operator=(const CEventDecoder&) = delete;

  // Starts the thread; its first pass takes what is already framed. False when it is already running.
  bool Start();
  // Lets the thread hand on the batch it is decoding and waits for it to end, without a time limit.
  // Records not yet popped stay in the parser.
  void Stop();
  bool IsRunning() const { return m_thread.joinable(); }

  // Wakes the thread; called after a receive that left records in the parser.
  void NotifyDataReady();

  // Pops and decodes every record the parser holds and hands them on in batches, on the calling thread:
  // the thread's work on each wake, and the caller's while the thread is stopped.
  void DecodeQueued();

 private:
  void ThreadProc();

  CPacketParser& m_parser;
  BatchHandler m_handler;
  std::vector<LinkPacket> m_batch;  // used by one decoding thread at a time

  std::mutex m_mutex;  // pairs with m_wake; the flags themselves are atomics
  std::condition_variable m_wake;
  std::atomic<bool> m_dataReady{false};
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};
