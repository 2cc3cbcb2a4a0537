// What a record viewer is below its window: its filter and reader, the page it shows and the commands on it.
// The reader stores rows on its own threads; the rows of the page shown are handed to the UI thread, gathered
// under a lock and fetched by one queued call at a time, and only there does the page list them, each row once.
// The counter "页:%d,日志:%d" is refreshed at most every 100 ms while the reader runs, and once more when it ends.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "logs/models/ReaderOwner.h"
#include "logs/records/LogCondition.h"
#include "logs/records/LogFilter.h"
#include "logs/records/LogScan.h"

struct LogViewerKind;

// The list of the page shown, as the core fills it.
class ILogPage {
 public:
  virtual ~ILogPage() = default;
  virtual void ClearPage() = 0;
  // Appends a row: its key in the filter, its serial number (page index × 500 + position) and its fields.
  virtual void AppendRow(int32_t key, int serial, const LogRow& row) = 0;
};

class CLogViewerCore : public QObject, public CReaderOwner {
  Q_OBJECT

 public:
  // page must outlive the core.
  CLogViewerCore(LogCondition condition, const LogViewerKind& kind, ILogPage& page, QObject* parent = nullptr);
  // Stops the reader and waits for it.
  ~CLogViewerCore() override;

  // A transfer fills the query folder: the reader reads on as it fills until TransferEnded. Call before Start.
  void FollowTransfer();
  void TransferEnded();

  // Starts the reader once.
  void Start();
  // The reader's handle is set: closing the viewer must wait.
  bool IsReading() const override { return m_scan.IsRunning(); }
  bool ReaderRunning() const override { return m_scan.IsRunning(); }
  // Asks the reader to stop; it finishes the record at hand.
  void Stop() { m_filter.RequestStop(); }
  void RequestStop() override { Stop(); }
  // The reader is held in a call into the file system (a hung share), which no stop can cut short.
  bool ReaderInFileCall() const override { return m_scan.IsRunning() && m_scan.InFileCall(); }
  void StopAndJoin() override;

  CLogFilter& Filter() { return m_filter; }
  const CLogFilter& Filter() const { return m_filter; }
  const LogViewerKind& Kind() const { return m_kind; }

  // Pages count from 1; the last one is the running number ÷ 500 + 1.
  int LastPage() const { return m_filter.RunningNumber() / CLogFilter::kPageSize + 1; }
  int ShownPage() const { return m_filter.CurrentPage() + 1; }
  // Shows page n when 1 ≤ n ≤ the last page and n is not the page shown; true when it did.
  bool ShowPage(int n);
  // The paging commands: previous, first, last, next (at the row cap it drops the oldest row first, so that the
  // reader may add about one more record), and go to the page named by the leading number of text.
  void PreviousPage();
  void FirstPage();
  void LastPageCommand();
  void NextPage();
  void GoToPage(const QString& text);
  // Reading flag 1 when it was not, else 0; the reader notices it at its next matching record.
  void PauseResume();

  // "页:%d,日志:%d", empty until the first row is stored or the reader has ended.
  QString CounterText() const;

 signals:
  void counterChanged(const QString& text);
  // The page edit's number.
  void pageShown(int page);
  // The reader has let go of its handle.
  void readerEnded();

 protected:
  // Nothing more reaches the page.
  void OnAbandon() override;

 private:
  // On the reader's threads: a row for the page; the end.
  void HandOver(int32_t key, uint32_t listing);
  // Queued by name, so that Qt's event queue carries no functor of ours between the threads.
  Q_INVOKABLE void TakeHandedRows();
  Q_INVOKABLE void OnReaderEnded();
  // The reader started over with no rows: the first page is listed anew.
  Q_INVOKABLE void OnStartedOver();
  // Lists page index (from 0) in place of the page shown.
  void ListPage(int index);
  void OnPageRow(int32_t key, uint32_t listing);
  void RefreshCounter();

  ILogPage& m_page;
  const LogViewerKind& m_kind;
  CLogFilter m_filter;
  QTimer m_counterTimer;
  QString m_counter;
  uint32_t m_listing = 0;  // the page's listing number in the filter
  int m_rowsShown = 0;
  std::mutex m_handOverLock;  // covers the two below
  std::vector<std::pair<int32_t, uint32_t>> m_handedRows;
  bool m_takePosted = false;
  // Last: stopped and joined before anything it calls into goes.
  CLogScan m_scan;
};
