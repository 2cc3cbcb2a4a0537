/*
 * Gathers fields into batches on the adding thread and codes them on that thread and on helpers,
 * while the sink still gets the packets in the order of the fields. Add and Finish queue batches;
 * CodeNext takes them in queue order but they may be done out of order; HandOn passes on just the
 * coded run at the front. A reply needs Finish after its last Add, and the destructor joins the
 * helpers.
 */
#include "sim/SplitPacker.h"

#include <utility>

#include "link/RequestComposer.h"

CSplitPacker::CSplitPacker(CRequestComposer& composer, uint32_t partType, uint32_t lastType, Sink sink)
    : m_composer(composer), m_partType(partType), m_lastType(lastType), m_sink(std::move(sink)) {}

CSplitPacker::~CSplitPacker() {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_ending = true;
  }
  m_queued.notify_all();
  m_helpers.clear();
}

void CSplitPacker::Add(Field item) {
  const size_t piece = item.key.size() + item.value.size() + 2;
  // An item over the budget still gets a batch of its own. With 49,000 bytes gathered, a piece of
  // 200 makes 49,200, over the 49,152 allowed, and starts a new batch.
  if (!m_filling.empty() && m_fillingSize + piece > kPacketBudget) {
    Queue(m_partType);
    HandOn(false);
  }
  m_filling.push_back(std::move(item));
  m_fillingSize += piece;
}

void CSplitPacker::Finish() {
  if (m_finished) return;
  m_finished = true;
  if (m_batches.empty()) {
    // One packet: not worth a thread.
    std::vector<std::string> packets;
    PackBatch(m_composer, m_filling, m_partType, m_lastType, packets);
    for (std::string& packet : packets) m_sink(std::move(packet));
    return;
  }
  Queue(m_lastType);
  HandOn(true);
}

void CSplitPacker::Queue(uint32_t type) {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_batches.push_back(Batch{std::exchange(m_filling, {}), type, false, {}});
  }
  m_fillingSize = 0;
  m_queued.notify_one();
  if (m_helpers.size() + 1 < kMaxCoders) m_helpers.emplace_back([this] { Help(); });
}

void CSplitPacker::Help() {
  CRequestComposer composer;
  std::unique_lock<std::mutex> hold(m_lock);
  while (!m_ending) {
    if (!CodeNext(composer, hold)) m_queued.wait(hold);
  }
}

// hold is locked on entry and again on return; only the coding runs unlocked, so that other
// threads can take batches meanwhile.
bool CSplitPacker::CodeNext(CRequestComposer& composer, std::unique_lock<std::mutex>& hold) {
  if (m_nextToTake == m_batches.size()) return false;
  Batch& batch = m_batches[m_nextToTake++];
  hold.unlock();
  PackBatch(composer, batch.fields, m_partType, batch.type, batch.packets);
  FieldList().swap(batch.fields);
  hold.lock();
  batch.coded = true;
  m_coded.notify_all();
  return true;
}

void CSplitPacker::HandOn(bool wait) {
  std::unique_lock<std::mutex> hold(m_lock);
  while (m_handedOn < m_batches.size()) {
    Batch& batch = m_batches[m_handedOn];
    if (!batch.coded) {
      if (!wait) return;
      // Rather than wait idle, this thread codes a batch nobody has taken yet.
      if (!CodeNext(m_composer, hold)) m_coded.wait(hold);
      continue;
    }
    // Taken out under the lock, so that the sink runs without it and the helpers can go on.
    std::vector<std::string> packets = std::move(batch.packets);
    ++m_handedOn;
    hold.unlock();
    for (std::string& packet : packets) m_sink(std::move(packet));
    hold.lock();
  }
}

void CSplitPacker::PackBatch(CRequestComposer& composer, const FieldList& batch, uint32_t partType, uint32_t type,
                             std::vector<std::string>& out) {
  std::string packet;
  if (composer.PackMessage(batch, packet, type) > 0) {
    out.push_back(std::move(packet));
    return;
  }
  if (batch.size() > 1) {
    // Data that hardly compresses: halve the batch until each half fits.
    const auto middle = batch.begin() + static_cast<std::ptrdiff_t>(batch.size() / 2);
    // The first half does not end the list, so it goes as a part even when the batch is the last
    // one.
    PackBatch(composer, FieldList(batch.begin(), middle), partType, partType, out);
    PackBatch(composer, FieldList(middle, batch.end()), partType, type, out);
  } else if (type != partType) {
    // A single field too large for any packet is left out; the last packet still ends the list.
    composer.PackMessage({}, packet, type);
    out.push_back(std::move(packet));
  }
}
