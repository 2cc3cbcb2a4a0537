// The reader of one record viewer: a thread that walks the day folders of the query folder in the query's range,
// reads each day's file of the viewer's kind and stores a row of every matching record in the viewer's filter.
// It waits at the filter's row cap and while the viewer pauses it, and ends early when the viewer stops it.
// Decoding threads (a few, after the cores) decode the matching records and make their rows, so that decoding
// does not hold up the reading of the headers; the rows are stored in the order the records were read.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/FieldList.h"
#include "link/PacketParser.h"
#include "logs/records/LogRow.h"
#include "logs/records/RecordFileReader.h"

class CLogFilter;
struct LogViewerKind;

class CLogScan : private IRecordSink {
 public:
  // Called on the reader thread: a row stored for the page shown (its key and the page's listing number); the
  // start of a new reading, after every row stored had to go (a day's file became a copy that does not hold what
  // was read of it); and the end of the scan, just before the thread lets go of its handle.
  using PageRowSink = std::function<void(int32_t key, uint32_t listing)>;
  using EndSink = std::function<void()>;

  CLogScan(CLogFilter& filter, const LogViewerKind& kind);
  // Stops the reader and waits for it.
  ~CLogScan() override;
  CLogScan(const CLogScan&) = delete;
  CLogScan& operator=(const CLogScan&) = delete;

  // Starts the thread once; false when it was started before.
  bool Start(PageRowSink pageRow, EndSink end, EndSink startedOver = {});
  // The reader's handle: set by Start, cleared by the thread as its last act, also after an exception.
  bool IsRunning() const { return m_running.load(std::memory_order_acquire); }
  // Waits for a thread whose handle is clear, or that was stopped.
  void Join();
  // More is yet to arrive in the query folder (a transfer fills it): after each walk over the day folders the
  // reader walks again, reading only what it has not read (new folders, and each file from where it stopped),
  // until this is cleared; then it walks once more and ends. A file that no longer holds what was read of it
  // (the transfer renamed over it a copy that is not the old one grown) makes the reader start over, with the
  // filter's rows emptied, so that no row of the old copy stays and none is listed twice. Set it before Start.
  void SetFollowing(bool following) { m_following.store(following, std::memory_order_release); }
  // The reader is inside a call into the file system (listing, open or read), where a hung share may hold it.
  bool InFileCall() const { return m_inFileCall.load(std::memory_order_acquire); }

  // The threads' work, on the calling thread: the whole scan, or one day file (on from point when given).
  void Scan();
  FileRead ReadFile(const std::filesystem::path& path, ReadPoint* point = nullptr);

 private:
  class RecordPipe;
  // What one thread needs to decode records and make their rows.
  struct RowMaker {
    CPacketParser parser;
    FieldList body;
    std::vector<std::string> fields;
  };
  // The rows of one record, made but not yet stored.
  struct MadeRows {
    bool ready = false;
    std::vector<LogRow> rows;
  };

  bool StopRequested() override;
  bool Match(const PacketHeader& header) override;
  void BeforeBody() override;
  void Record(uint8_t* bytes, size_t size) override;
  void FileCall(bool begins) override { m_inFileCall.store(begins, std::memory_order_release); }
  // Decodes one matching record into rows; a record whose row cannot be made for want of memory makes none.
  void MakeRows(RowMaker& maker, uint8_t* bytes, size_t size, std::vector<LogRow>& rows) const;
  // Stores rows and hands the page its share; false when the viewer's handler threw.
  bool StoreRows(std::vector<LogRow>& rows);
  // A decoding thread's rows for the record read as number sequence; stores them, and those of the records
  // after it that wait, once every record before it is stored.
  void Deliver(uint64_t sequence, std::vector<LogRow> rows);
  void DecodeRecords();
  // Once the records on their way are stored: every row goes, and the viewer is told.
  void StartOver();

  CLogFilter& m_filter;
  const LogViewerKind& m_kind;
  RowMaker m_maker;  // for the scan without decoding threads
  std::vector<LogRow> m_rows;
  PageRowSink m_pageRow;
  EndSink m_end;
  EndSink m_startedOver;
  bool m_started = false;
  std::atomic<bool> m_running{false};
  std::atomic<bool> m_following{false};
  std::atomic<bool> m_inFileCall{false};
  std::unique_ptr<RecordPipe> m_pipe;  // while the threads run
  std::mutex m_deliverLock;            // covers what follows
  std::vector<MadeRows> m_waiting;     // by sequence number, modulo their count
  uint64_t m_nextToStore = 0;
  bool m_failed = false;  // the viewer's handler threw: no more rows are stored
  std::thread m_thread;
};
