#include "link/EventDecoder.h"

CEventDecoder::CEventDecoder(CPacketParser& parser, BatchHandler handler)
    : m_parser(parser), m_handler(std::move(handler)) {
  m_batch.reserve(kMaxBatch);
}

CEventDecoder::~CEventDecoder() { Stop(); }

bool CEventDecoder::Start() {
  if (m_thread.joinable()) return false;
  m_stop.store(false);
  m_dataReady.store(true);
  m_thread = std::thread(&CEventDecoder::ThreadProc, this);
  return true;
}

void CEventDecoder::Stop() {
  if (!m_thread.joinable()) return;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_stop.store(true);
  }
  m_wake.notify_one();
  m_thread.join();
  // The flag belongs to the thread: a caller decoding the rest must not stop after one batch.
  m_stop.store(false);
}

void CEventDecoder::NotifyDataReady() {
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_dataReady.store(true);
  }
  m_wake.notify_one();
}

void CEventDecoder::ThreadProc() {
  for (;;) {
    {
      std::unique_lock<std::mutex> hold(m_mutex);
      m_wake.wait(hold, [this] { return m_stop.load() || m_dataReady.load(); });
      if (m_stop.load()) return;
      // Cleared before popping: a record framed meanwhile raises it again and gets the next pass.
      m_dataReady.store(false);
    }
    DecodeQueued();
  }
}

void CEventDecoder::DecodeQueued() {
  LinkPacket record;
  for (;;) {
    const PacketHeader* header = m_parser.Pop(record.fields);
    if (header) {
      record.header = *header;
      m_batch.push_back(std::move(record));
      record.fields = FieldList();
    }
    // A stop waits only for the batch under way; the caller decodes the rest.
    const bool done = !header || m_stop.load();
    if (!m_batch.empty() && (done || m_batch.size() >= kMaxBatch)) {
      m_handler(m_batch);
      m_batch.clear();
    }
    if (done) return;
  }
}
