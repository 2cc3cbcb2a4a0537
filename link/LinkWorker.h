// The command link's worker thread: woken when the link's parser holds replies, it pops and decodes them
// and hands each one, in order, to the reply queue on the UI thread. It never touches the store and never
// waits for the UI thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class CServerLink;
class CReplyQueue;

class CLinkWorker {
 public:
  explicit CLinkWorker(CServerLink& link);
  // Stops the thread.
  ~CLinkWorker();
  CLinkWorker(const CLinkWorker&) = delete;
  CLinkWorker& operator=(const CLinkWorker&) = delete;

  // Starts the thread, which hands every reply to queue (which must outlive the thread). Replies queued
  // before the start are handled in its first pass. Returns false when a thread is already running.
  bool Start(CReplyQueue& queue);
  // Sets the stop flag and waits for the thread to end, without a time limit. Replies not yet popped stay
  // in the parser.
  void Stop();
  bool IsRunning() const { return m_thread.joinable(); }

  // Raises the data-ready flag; called by the link after a receive that left packets in the parser.
  void NotifyDataReady();

  // Passes made so far, the first one after a start included; each pass pops every queued reply.
  uint64_t PassCount() const { return m_passes.load(); }

 private:
  void ThreadProc();
  // Pops every queued reply and posts it to the queue.
  void DispatchReplies();

  CServerLink& m_link;
  CReplyQueue* m_queue = nullptr;

  std::mutex m_mutex;  // pairs with m_wake; the flags themselves are atomics
  std::condition_variable m_wake;
  std::atomic<bool> m_dataReady{false};
  std::atomic<bool> m_stop{false};
  std::atomic<uint64_t> m_passes{0};
  std::thread m_thread;
};
