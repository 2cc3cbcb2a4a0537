/*
 * Turns what the log reader stores into numbered pages and a counter text. Rows reach the page by
 * two paths: ListPage lists what the filter already holds, and HandOver, TakeHandedRows and
 * OnPageRow bring what comes later. Both append at m_rowsShown, so one goes on where the other
 * stopped, and m_listing tells a row for the present page from a stale one.
 */
#include "logs/models/LogViewerCore.h"

#include "logs/models/LogPageSort.h"
#include "logs/records/LogViewerKind.h"
#include "res/StringTable.h"
#include "res/ids/LogViewerIds.h"

namespace {

constexpr int kCounterRefreshMs = 100;
constexpr uint32_t kCounterText = ids::IDS_LOG_COUNTER;

}  // namespace

CLogViewerCore::CLogViewerCore(LogCondition condition, const LogViewerKind& kind, ILogPage& page, QObject* parent)
    : QObject(parent),
      CReaderOwner(static_cast<QObject&>(*this)),
      m_page(page),
      m_kind(kind),
      m_filter(std::move(condition)),
      m_scan(m_filter, kind) {
  m_counterTimer.setInterval(kCounterRefreshMs);
  connect(&m_counterTimer, &QTimer::timeout, this, &CLogViewerCore::RefreshCounter);
}

CLogViewerCore::~CLogViewerCore() = default;

void CLogViewerCore::FollowTransfer() { m_scan.SetFollowing(true); }

void CLogViewerCore::TransferEnded() { m_scan.SetFollowing(false); }

void CLogViewerCore::StopAndJoin() {
  Stop();
  m_scan.Join();
}

void CLogViewerCore::Start() {
  // These run on the reader's side and only queue calls. Queued calls to one object run in the
  // order posted, so rows handed over before the end are listed before OnReaderEnded runs.
  const bool started = m_scan.Start([this](int32_t key, uint32_t listing) { HandOver(key, listing); },
                                    [this] { QMetaObject::invokeMethod(this, "OnReaderEnded", Qt::QueuedConnection); },
                                    [this] { QMetaObject::invokeMethod(this, "OnStartedOver", Qt::QueuedConnection); });
  if (started) m_counterTimer.start();
}

void CLogViewerCore::HandOver(int32_t key, uint32_t listing) {
  std::lock_guard<std::mutex> hold(m_handOverLock);
  m_handedRows.emplace_back(key, listing);
  if (m_takePosted) return;
  m_takePosted = true;
  QMetaObject::invokeMethod(this, "TakeHandedRows", Qt::QueuedConnection);
}

void CLogViewerCore::TakeHandedRows() {
  std::vector<std::pair<int32_t, uint32_t>> rows;
  {
    // The flag is cleared under the same lock that empties the list: a row arriving later posts a
    // new call, so none is left lying. The page work waits until the lock is free and does not
    // hold up the reader.
    std::lock_guard<std::mutex> hold(m_handOverLock);
    rows.swap(m_handedRows);
    m_takePosted = false;
  }
  for (const auto& [key, listing] : rows) OnPageRow(key, listing);
}

void CLogViewerCore::OnPageRow(int32_t key, uint32_t listing) {
  // A row handed to a listing that has been replaced is listed by the new one, if it belongs there.
  if (Abandoned() || listing != m_listing || m_rowsShown >= CLogFilter::kPageSize) return;
  m_filter.FindRow(key, [this](int32_t found, const LogRow& row) {
    m_page.AppendRow(found, m_filter.CurrentPage() * CLogFilter::kPageSize + m_rowsShown, row);
    ++m_rowsShown;
  });
}

void CLogViewerCore::OnReaderEnded() {
  // The thread clears its handle right after this call was queued.
  m_scan.Join();
  m_counterTimer.stop();
  if (!ReaderEnded()) return;
  // Must follow ReaderEnded, which makes HasEnded true: only then does a query with no rows get
  // its counter, page 1 and 0 rows.
  RefreshCounter();
  emit readerEnded();
}

void CLogViewerCore::OnAbandon() {
  m_filter.RequestStop();
  m_counterTimer.stop();
}

void CLogViewerCore::RefreshCounter() {
  const QString text = CounterText();
  if (text == m_counter) return;
  m_counter = text;
  emit counterChanged(m_counter);
}

QString CLogViewerCore::CounterText() const {
  const int32_t running = m_filter.RunningNumber();
  // A query that found nothing says so once its reader is done.
  if (running == 0 && !HasEnded()) return {};
  QString text = QString::fromStdU16String(LoadStr(kCounterText));
  // Each pass fills the first "%d" still left, so the page goes in before the row count: 1234 rows
  // give 3 and 1234.
  for (const int value : {running / CLogFilter::kPageSize + 1, running}) {
    const qsizetype at = text.indexOf(u"%d");
    if (at >= 0) text.replace(at, 2, QString::number(value));
  }
  return text;
}

bool CLogViewerCore::ShowPage(int n) {
  if (n < 1 || n > LastPage() || n == ShownPage()) return false;
  ListPage(n - 1);
  return true;
}

void CLogViewerCore::ListPage(int index) {
  m_page.ClearPage();
  // Zeroed before the filter lists anything, because the callback numbers rows with it: the eighth
  // row of page index 2 gets 2 × 500 + 7 = 1007.
  m_rowsShown = 0;
  m_listing = m_filter.ListPage(index, [this, index](int32_t key, const LogRow& row) {
    m_page.AppendRow(key, index * CLogFilter::kPageSize + m_rowsShown, row);
    ++m_rowsShown;
  });
  emit pageShown(index + 1);
}

void CLogViewerCore::OnStartedOver() {
  // What was handed over for the listing before is let go: gone with the rows, or listed here.
  if (Abandoned()) return;
  // Not ShowPage(1), which refuses when page 1 is already the one shown.
  ListPage(0);
  RefreshCounter();
}

void CLogViewerCore::PreviousPage() {
  // CurrentPage counts from 0 and ShowPage from 1, so the index of this page is the number of the
  // one before.
  if (m_filter.CurrentPage() >= 1) ShowPage(m_filter.CurrentPage());
}

void CLogViewerCore::FirstPage() {
  if (m_filter.CurrentPage() >= 1) ShowPage(1);
}

void CLogViewerCore::LastPageCommand() {
  if (LastPage() >= 2) ShowPage(LastPage());
}

void CLogViewerCore::NextPage() {
  if (ShownPage() == LastPage()) return;
  // At the cap the oldest row goes from the third page on, and the reader goes on either way.
  if (m_filter.HeldRows() >= CLogFilter::kMaxRows) m_filter.DropFirstRow(m_filter.CurrentPage() - 1);
  ShowPage(ShownPage() + 1);
}

void CLogViewerCore::GoToPage(const QString& text) {
  const int64_t page = LeadingInteger(text);
  // Compared in 64 bits before the cast; 4294967298 cut to an int first would pass as page 2.
  if (page >= 1 && page <= LastPage()) ShowPage(static_cast<int>(page));
}

void CLogViewerCore::PauseResume() { m_filter.SetReadingFlag(m_filter.ReadingFlag() != 1 ? 1 : 0); }
