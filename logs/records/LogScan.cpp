#include "logs/records/LogScan.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <new>
#include <stdexcept>

#include "logs/records/DayFolders.h"
#include "logs/records/LogFilter.h"
#include "logs/records/LogViewerKind.h"

// Matching records on their way from the reader to the decoding threads, numbered in the order read, a bounded
// number at a time (counted until their rows are stored). Waking a thread costs far more than checking a
// header, so the decoders are not woken for every record: one whose queue runs dry dozes for a few milliseconds
// and is woken early only by a batch; only when nothing came while it dozed does it sleep until the next record.
// The reader, held up by a full pipe, goes on once half of it is free.
class CLogScan::RecordPipe {
 public:
  static constexpr size_t kDepth = 512;
  static constexpr size_t kWakeBatch = 32;
  static constexpr std::chrono::milliseconds kDoze{5};

  struct Item {
    uint64_t sequence = 0;
    std::string bytes;
  };

  void Push(const uint8_t* bytes, size_t size) {
    std::unique_lock<std::mutex> hold(m_lock);
    if (m_inFlight >= kDepth) {
      m_pusherWaits = true;
      m_room.wait(hold, [this] { return m_inFlight <= kDepth / 2; });
      m_pusherWaits = false;
    }
    m_records.push_back(Item{m_pushed++, std::string(reinterpret_cast<const char*>(bytes), size)});
    ++m_inFlight;
    if (m_asleep > 0 || (m_dozing > 0 && m_records.size() >= kWakeBatch)) m_filled.notify_one();
  }
  // The next record; false once closed and empty.
  bool Pop(Item& item) {
    std::unique_lock<std::mutex> hold(m_lock);
    auto ready = [this] { return m_closed || !m_records.empty(); };
    if (!ready()) {
      ++m_dozing;
      const bool came = m_filled.wait_for(hold, kDoze, ready);
      --m_dozing;
      if (!came) {
        ++m_asleep;
        m_filled.wait(hold, ready);
        --m_asleep;
      }
    }
    if (m_records.empty()) return false;
    item = std::move(m_records.front());
    m_records.pop_front();
    return true;
  }
  // The rows of count records have been stored (or given up).
  void Done(size_t count) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_inFlight -= count;
    if (m_pusherWaits && m_inFlight <= kDepth / 2) m_room.notify_one();
    if (m_inFlight == 0 && m_idleWaits) m_handled.notify_one();
  }
  void Close() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_closed = true;
    m_filled.notify_all();
  }
  // Records pushed and not yet stored.
  size_t InFlight() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_inFlight;
  }
  void WaitUntilHandled() {
    std::unique_lock<std::mutex> hold(m_lock);
    if (m_dozing > 0 || m_asleep > 0) m_filled.notify_all();
    m_idleWaits = true;
    m_handled.wait(hold, [this] { return m_inFlight == 0; });
    m_idleWaits = false;
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_room;
  std::condition_variable m_filled;
  std::condition_variable m_handled;
  std::deque<Item> m_records;
  uint64_t m_pushed = 0;
  size_t m_inFlight = 0;
  int m_dozing = 0;
  int m_asleep = 0;
  bool m_pusherWaits = false;
  bool m_idleWaits = false;
  bool m_closed = false;
};

namespace {

// Decoding takes most of a query's time; a few threads are enough to keep up with the reader.
unsigned DecoderCount() { return std::clamp(std::thread::hardware_concurrency() / 2, 2u, 6u); }

}  // namespace

CLogScan::CLogScan(CLogFilter& filter, const LogViewerKind& kind) : m_filter(filter), m_kind(kind) {}

CLogScan::~CLogScan() {
  m_filter.RequestStop();
  if (m_thread.joinable()) m_thread.join();
}

bool CLogScan::Start(PageRowSink pageRow, EndSink end, EndSink startedOver) {
  if (m_started) return false;
  m_started = true;
  m_pageRow = std::move(pageRow);
  m_end = std::move(end);
  m_startedOver = std::move(startedOver);
  m_running.store(true, std::memory_order_release);
  m_pipe = std::make_unique<RecordPipe>();
  m_waiting = std::vector<MadeRows>(RecordPipe::kDepth);
  m_thread = std::thread([this] {
    std::vector<std::thread> decoders;
    for (unsigned i = DecoderCount(); i > 0; --i) decoders.emplace_back([this] { DecodeRecords(); });
    try {
      Scan();
    } catch (...) {
      // The viewer keeps what was stored; the handle is cleared all the same.
    }
    m_pipe->Close();
    for (std::thread& decoder : decoders) decoder.join();
    try {
      if (m_end) m_end();
    } catch (...) {
    }
    m_running.store(false, std::memory_order_release);
  });
  return true;
}

void CLogScan::DecodeRecords() {
  RowMaker maker;
  RecordPipe::Item item;
  while (m_pipe->Pop(item)) {
    std::vector<LogRow> rows;
    try {
      MakeRows(maker, reinterpret_cast<uint8_t*>(item.bytes.data()), item.bytes.size(), rows);
    } catch (...) {
      // The scan ends; the records on their way are let go.
      rows.clear();
      m_filter.RequestStop();
    }
    Deliver(item.sequence, std::move(rows));
  }
}

void CLogScan::Deliver(uint64_t sequence, std::vector<LogRow> rows) {
  size_t stored = 0;
  {
    std::lock_guard<std::mutex> hold(m_deliverLock);
    MadeRows& slot = m_waiting[sequence % m_waiting.size()];
    slot.rows = std::move(rows);
    slot.ready = true;
    for (;;) {
      MadeRows& next = m_waiting[m_nextToStore % m_waiting.size()];
      if (!next.ready) break;
      if (!m_failed && !StoreRows(next.rows)) {
        m_failed = true;
        m_filter.RequestStop();
      }
      next.rows.clear();
      next.ready = false;
      ++m_nextToStore;
      ++stored;
    }
  }
  if (stored > 0) m_pipe->Done(stored);
}

void CLogScan::Join() {
  if (m_thread.joinable()) m_thread.join();
}

void CLogScan::Scan() {
  const std::filesystem::path& folder = m_filter.GetLogPath();
  for (;;) {
    // By day folder: where the next record of its file begins. A transfer brings each file as a whole copy of
    // the server's, which only grows, so what lies before that point has been read; a copy that does not hold it
    // was made otherwise, and what was read of the old one is no longer what the folder says.
    std::map<std::string, ReadPoint> readTo;
    bool changed = false;
    const DayWalk walk{[this, &changed] { return changed || m_filter.StopRequested(); }, &m_following,
                       [this](bool begins) { FileCall(begins); }};
    WalkDayFolders(folder, m_filter.StartText(), m_filter.EndText(), walk, [&](const std::string& name) {
      changed = ReadFile(DayFilePath(folder, name, m_kind.extension), &readTo[name]) == FileRead::kChanged;
    });
    if (!changed || m_filter.StopRequested()) return;
    StartOver();
  }
}

void CLogScan::StartOver() {
  if (m_pipe) m_pipe->WaitUntilHandled();
  m_filter.StartOver();
  if (m_startedOver) m_startedOver();
}

FileRead CLogScan::ReadFile(const std::filesystem::path& path, ReadPoint* point) {
  return ReadLogFile(path, *this, point);
}

bool CLogScan::StopRequested() { return m_filter.StopRequested(); }

bool CLogScan::Match(const PacketHeader& header) {
  return m_kind.alarmMatcher ? m_filter.MatchAlarmRecord(header) : m_filter.MatchRecord(header);
}

void CLogScan::BeforeBody() {
  // The cap counts the rows held, not the rows stored since the start; records on their way may yet make rows. A
  // record leaves the pipe's count only once its rows are held, so that count is taken first: taken after the
  // rows held, a record stored in between would be in neither, and one record too many would be let in.
  if (m_pipe) {
    const size_t onTheirWay = m_pipe->InFlight();
    if (m_filter.HeldRows() + onTheirWay >= CLogFilter::kMaxRows) m_pipe->WaitUntilHandled();
  }
  if (m_filter.HeldRows() >= CLogFilter::kMaxRows) m_filter.SetReadingFlag(0);
  m_filter.WaitWhilePaused();
}

void CLogScan::Record(uint8_t* bytes, size_t size) {
  if (m_pipe) {
    m_pipe->Push(bytes, size);
    return;
  }
  m_rows.clear();
  MakeRows(m_maker, bytes, size, m_rows);
  if (!StoreRows(m_rows)) throw std::runtime_error("the viewer's handler failed");
}

void CLogScan::MakeRows(RowMaker& maker, uint8_t* bytes, size_t size, std::vector<LogRow>& rows) const {
  maker.parser.Reset();
  size_t remaining = 0;
  maker.parser.Feed(bytes, size, remaining);
  while (const PacketHeader* header = maker.parser.Pop(maker.body)) {
    try {
      maker.fields.resize(m_kind.fieldCount);
      for (std::string& field : maker.fields) field.clear();
      if (!m_kind.makeRow(*header, maker.body, m_filter, maker.fields)) continue;
      rows.emplace_back(maker.fields);
    } catch (const std::bad_alloc&) {
      // Out of memory: this record makes no row.
    }
  }
}

bool CLogScan::StoreRows(std::vector<LogRow>& rows) {
  for (LogRow& row : rows) {
    try {
      const CLogFilter::AddResult result = m_filter.AddRow(std::move(row));
      if (result.stored == CLogFilter::Stored::OnPage && m_pageRow) m_pageRow(result.key, result.page);
    } catch (const std::bad_alloc&) {
      // Out of memory: this record makes no row.
    } catch (...) {
      return false;
    }
  }
  return true;
}
