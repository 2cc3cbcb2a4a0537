// Packs the items of a split reply into packets that a receiver accepts: parts of one type and a last packet of
// another. The batches are coded on several threads, and each packet is handed on, in order, as soon as it and
// every packet before it are coded, so that the client reads and loads the first parts of a large reply (the
// machine list of a large site) while the rest is still being coded.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/FieldList.h"

class CRequestComposer;

class CSplitPacker {
 public:
  // Takes each packet on the thread that adds the items.
  using Sink = std::function<void(std::string&&)>;

  // Serialised fields of one packet; their coded form then stays well below the 65,536 bytes a receiver
  // accepts.
  static constexpr size_t kPacketBudget = 48 * 1024;
  // Threads that code the packets of one reply at most, the adding thread included.
  static constexpr size_t kMaxCoders = 8;

  // composer codes on the adding thread; each helper has a coder of its own.
  CSplitPacker(CRequestComposer& composer, uint32_t partType, uint32_t lastType, Sink sink);
  ~CSplitPacker();
  CSplitPacker(const CSplitPacker&) = delete;
  CSplitPacker& operator=(const CSplitPacker&) = delete;

  void Add(Field item);
  // Codes the last batch (a last packet alone when nothing was added) and hands on every packet still held.
  void Finish();

 private:
  struct Batch {
    FieldList fields;
    uint32_t type = 0;
    bool coded = false;
    std::vector<std::string> packets;
  };

  // Queues the batch being filled as one of type, and starts a helper while there are fewer than the batches.
  void Queue(uint32_t type);
  void Help();
  // Codes the next batch nobody has taken, with composer; false when there is none.
  bool CodeNext(CRequestComposer& composer, std::unique_lock<std::mutex>& hold);
  // Hands on the packets of the coded batches at the front; with wait, until every batch is handed on.
  void HandOn(bool wait);
  static void PackBatch(CRequestComposer& composer, const FieldList& batch, uint32_t partType, uint32_t type,
                        std::vector<std::string>& out);

  CRequestComposer& m_composer;
  const uint32_t m_partType;
  const uint32_t m_lastType;
  const Sink m_sink;
  FieldList m_filling;
  size_t m_fillingSize = 0;
  bool m_finished = false;

  std::mutex m_lock;
  std::condition_variable m_queued;  // a batch to code, or the end
  std::condition_variable m_coded;
  // Guarded by m_lock, but for a batch's fields and packets, which only the thread that took it touches until
  // it is marked coded. A deque, so that a batch stays in place while later ones are added.
  std::deque<Batch> m_batches;
  size_t m_nextToTake = 0;
  size_t m_handedOn = 0;
  bool m_ending = false;
  std::vector<std::jthread> m_helpers;
};
