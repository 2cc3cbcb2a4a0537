#include "logs/records/LogScan.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <new>

#include "logs/records/DayFolders.h"
#include "logs/records/LogFilter.h"
#include "logs/records/LogViewerKind.h"

// Matching records on their way from the reader to the row maker, a bounded number at a time. Waking a thread
// costs far more than checking a header, so neither side is woken for every record: the row maker, once its
// queue runs dry, dozes for a few milliseconds and is woken early only by a batch; only when nothing came while
// it dozed does it sleep until the next record. The reader, held up by a full queue, goes on once half of it is
// free.
class CLogScan::RecordPipe {
 public:
  static constexpr size_t kDepth = 256;
  static constexpr size_t kWakeBatch = 32;
  static constexpr std::chrono::milliseconds kDoze{5};

  void Push(const uint8_t* bytes, size_t size) {
    std::unique_lock<std::mutex> hold(m_lock);
    if (m_records.size() >= kDepth) {
      m_pusherWaits = true;
      m_room.wait(hold, [this] { return m_records.size() <= kDepth / 2; });
      m_pusherWaits = false;
    }
    m_records.emplace_back(reinterpret_cast<const char*>(bytes), size);
    ++m_inFlight;
    if (m_popper == Popper::Asleep || (m_popper == Popper::Dozing && m_records.size() >= kWakeBatch))
      m_filled.notify_one();
  }
  // The next record; false once closed and empty.
  bool Pop(std::string& record) {
    std::unique_lock<std::mutex> hold(m_lock);
    auto ready = [this] { return m_closed || !m_records.empty(); };
    if (!ready()) {
      m_popper = Popper::Dozing;
      if (!m_filled.wait_for(hold, kDoze, ready)) {
        m_popper = Popper::Asleep;
        m_filled.wait(hold, ready);
      }
      m_popper = Popper::Awake;
    }
    if (m_records.empty()) return false;
    record = std::move(m_records.front());
    m_records.pop_front();
    if (m_pusherWaits && m_records.size() <= kDepth / 2) m_room.notify_one();
    return true;
  }
  // A popped record has been handled.
  void Done() {
    std::lock_guard<std::mutex> hold(m_lock);
    if (--m_inFlight == 0 && m_idleWaits) m_handled.notify_one();
  }
  void Close() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_closed = true;
    m_filled.notify_one();
  }
  // Records pushed and not yet handled.
  size_t InFlight() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_inFlight;
  }
  void WaitUntilHandled() {
    std::unique_lock<std::mutex> hold(m_lock);
    if (m_popper != Popper::Awake) m_filled.notify_one();
    m_idleWaits = true;
    m_handled.wait(hold, [this] { return m_inFlight == 0; });
    m_idleWaits = false;
  }

 private:
  enum class Popper { Awake, Dozing, Asleep };

  std::mutex m_lock;
  std::condition_variable m_room;
  std::condition_variable m_filled;
  std::condition_variable m_handled;
  std::deque<std::string> m_records;
  size_t m_inFlight = 0;
  Popper m_popper = Popper::Awake;
  bool m_pusherWaits = false;
  bool m_idleWaits = false;
  bool m_closed = false;
};

namespace {

// While a transfer fills the folder: the pause between two walks, and how often it looks for a stop meanwhile.
constexpr std::chrono::milliseconds kFollowPause{250};
constexpr std::chrono::milliseconds kFollowPoll{10};

}  // namespace

CLogScan::CLogScan(CLogFilter& filter, const LogViewerKind& kind) : m_filter(filter), m_kind(kind) {}

CLogScan::~CLogScan() {
  m_filter.RequestStop();
  if (m_thread.joinable()) m_thread.join();
}

bool CLogScan::Start(PageRowSink pageRow, EndSink end) {
  if (m_started) return false;
  m_started = true;
  m_pageRow = std::move(pageRow);
  m_end = std::move(end);
  m_running.store(true, std::memory_order_release);
  m_pipe = std::make_unique<RecordPipe>();
  m_thread = std::thread([this] {
    std::thread rowMaker([this] {
      std::string record;
      bool failed = false;
      while (m_pipe->Pop(record)) {
        try {
          if (!failed) AddRecord(reinterpret_cast<uint8_t*>(record.data()), record.size());
        } catch (...) {
          // The scan ends; the records on their way are let go.
          failed = true;
          m_filter.RequestStop();
        }
        m_pipe->Done();
      }
    });
    try {
      Scan();
    } catch (...) {
      // The viewer keeps what was stored; the handle is cleared all the same.
    }
    m_pipe->Close();
    rowMaker.join();
    try {
      if (m_end) m_end();
    } catch (...) {
    }
    m_running.store(false, std::memory_order_release);
  });
  return true;
}

void CLogScan::Join() {
  if (m_thread.joinable()) m_thread.join();
}

void CLogScan::Scan() {
  const std::filesystem::path& folder = m_filter.GetLogPath();
  // By day folder: where the next record of its file begins. A transfer brings each file as a whole copy of the
  // server's, which only grows, so what lies before that point has been read.
  std::map<std::string, uint64_t> readTo;
  for (;;) {
    const bool last = !m_following.load(std::memory_order_acquire);
    FileCall(true);
    const std::vector<std::string> days = ListDayFolders(folder, m_filter.StartText(), m_filter.EndText());
    FileCall(false);
    for (const std::string& name : days) {
      if (m_filter.StopRequested()) return;
      ReadFile(DayFilePath(folder, name, m_kind.extension), &readTo[name]);
    }
    if (last) return;
    // A pause between walks, cut short by a stop or by the end of the transfer.
    for (auto waited = std::chrono::milliseconds(0);
         waited < kFollowPause && m_following.load(std::memory_order_acquire); waited += kFollowPoll) {
      if (m_filter.StopRequested()) return;
      std::this_thread::sleep_for(kFollowPoll);
    }
  }
}

bool CLogScan::ReadFile(const std::filesystem::path& path, uint64_t* offset) {
  return ReadLogFile(path, *this, offset);
}

bool CLogScan::StopRequested() { return m_filter.StopRequested(); }

bool CLogScan::Match(const PacketHeader& header) {
  return m_kind.alarmMatcher ? m_filter.MatchAlarmRecord(header) : m_filter.MatchRecord(header);
}

void CLogScan::BeforeBody() {
  // The cap counts the rows held, not the rows stored since the start; records on their way may yet make rows.
  if (m_pipe && m_filter.HeldRows() + m_pipe->InFlight() >= CLogFilter::kMaxRows) m_pipe->WaitUntilHandled();
  if (m_filter.HeldRows() >= CLogFilter::kMaxRows) m_filter.SetReadingFlag(0);
  m_filter.WaitWhilePaused();
}

void CLogScan::Record(uint8_t* bytes, size_t size) {
  if (m_pipe) {
    m_pipe->Push(bytes, size);
  } else {
    AddRecord(bytes, size);
  }
}

void CLogScan::AddRecord(uint8_t* bytes, size_t size) {
  m_parser.Reset();
  size_t remaining = 0;
  m_parser.Feed(bytes, size, remaining);
  while (const PacketHeader* header = m_parser.Pop(m_body)) {
    try {
      m_row.resize(m_kind.fieldCount);
      for (std::string& field : m_row) field.clear();
      if (!m_kind.makeRow(*header, m_body, m_filter, m_row)) continue;
      const CLogFilter::AddResult result = m_filter.AddRow(LogRow(m_row));
      if (result.stored == CLogFilter::Stored::OnPage && m_pageRow) m_pageRow(result.key, result.page);
    } catch (const std::bad_alloc&) {
      // Out of memory: this record makes no row.
    }
  }
}
