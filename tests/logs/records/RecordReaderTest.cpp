// The record-file reader and the scan of the day folders: header checks, the way back after damage, the end of
// a file, the marks of the calls into the file system, the folders of a range, the pause at the row cap and the
// stop.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>

#include "common/RegularFile.h"
#include "link/RecordText.h"
#include "logs/records/DayFolders.h"
#include "logs/records/FluxStats.h"
#include "logs/records/LogFilter.h"
#include "logs/records/LogScan.h"
#include "logs/records/LogViewerKind.h"
#include "logs/records/RecordFileReader.h"
#include "tests/logs/StoredLogs.h"

namespace {

using stored::Record;

// Hands every header to the test and keeps the service code of each record read.
class Recorder : public IRecordSink {
 public:
  std::vector<uint32_t> services;
  // Runs after the service code has been stored, so services.size() already counts the record at
  // hand when the callback looks at it.
  std::function<void()> onRecord;
  std::function<void(bool begins)> onFileCall;

  bool StopRequested() override { return false; }
  bool Match(const PacketHeader&) override { return true; }
  void BeforeBody() override {}
  void Record(uint8_t* bytes, size_t size) override {
    const PacketHeader header = PacketHeader::Read(bytes);
    // The sink gets header and body in one buffer, so the size must be the header's size plus the
    // body length that the header tells.
    EXPECT_EQ(size, kPacketHeaderSize + header.m_dwBodyLength);
    services.push_back(header.m_dwService);
    if (onRecord) onRecord();
  }
  void FileCall(bool begins) override {
    if (onFileCall) onFileCall(begins);
  }
};

// Stands for the share under the day folders: notes, for each open and each close of a day file, whether the
// reader had marked a call into the file system around it (a share may hold either for good).
class MarkedFileCalls {
 public:
  MarkedFileCalls() {
    SetDayFileOpener([this](const std::filesystem::path& path) {
      opens.push_back(inCall);
      // Release hands the descriptor over, so the closer given here is the one that closes it and
      // can note the mark just before it does.
      return CFd(OpenRegularFile(path).Release(), [this](int fd) {
        closes.push_back(inCall);
        return ::close(fd);
      });
    });
  }
  // An empty opener replaces the one that holds this object; if that one stayed, the next open of
  // a day file would call into an object that is gone.
  ~MarkedFileCalls() { SetDayFileOpener({}); }
  // The opener and the closers hold the address of this object, so it may not be copied, and a
  // file opened through it has to be closed before it goes.
  MarkedFileCalls(const MarkedFileCalls&) = delete;
  MarkedFileCalls& operator=(const MarkedFileCalls&) = delete;

  void Mark(bool begins) {
    // Marks must alternate: a begin is right only while inCall is false and an end only while it
    // is true, so begins has to differ from inCall.
    EXPECT_NE(begins, inCall) << "a mark inside a mark, which would end the outer one early";
    inCall = begins;
  }

  bool inCall = false;
  // One entry for each open, in order, with the value of inCall at that moment, so the length also
  // tells how many opens there were.
  std::vector<bool> opens;
  std::vector<bool> closes;
};

class RecordReader : public ::testing::Test {
 protected:
  std::string Good(uint32_t service) {
    return m_folder.Days().Pack(Record(kRecordWeb, service, {{"tp", stored::kTp}}));
  }
  // The change gets the header alone, so a new m_dwBodyLength no longer agrees with the body that
  // was packed behind it.
  static std::string Changed(std::string packed, const std::function<void(PacketHeader&)>& change) {
    return stored_damage::WithHeader(std::move(packed), change);
  }
  // Appends to the day's file, so a second call adds behind what is there; a test that wants a
  // fresh file has to remove the old one first.
  std::filesystem::path Write(const std::vector<std::string>& pieces) {
    std::string bytes;
    for (const std::string& piece : pieces) bytes += piece;
    EXPECT_TRUE(m_folder.Days().AppendBytes("20240115", ".data", bytes));
    return m_folder.Days().FilePath("20240115", ".data");
  }
  // Damage is no failure of the read: even a file that ends in junk must come back as kRead, and
  // only the list of codes shows what was lost.
  std::vector<uint32_t> Read(const std::vector<std::string>& pieces) {
    Recorder recorder;
    EXPECT_EQ(ReadLogFile(Write(pieces), recorder), FileRead::kRead);
    return recorder.services;
  }

  stored::QueryFolder m_folder;
};

TEST_F(RecordReader, ChecksHeadersAndFindsTheNextMagicAfterDamage) {
  const std::string a = Good(10), b = Good(20);
  const std::string badHeader = Changed(a, [](PacketHeader& h) { h.m_dwMagic = 0x12345678; }).substr(0, 46);
  // After a damaged header the reader looks at 46 + 2954 bytes; a record placed at offset p from the damaged
  // header's start is found wherever its magic lies: inside the block, at its last two positions (2995, 2996),
  // or cut by its end (2997 to 2999).
  auto at = [&](size_t p) { return std::vector<std::string>{badHeader, stored_damage::Junk(p - 46), b}; };
  struct Case {
    const char* what;
    std::vector<std::string> pieces;
    std::vector<uint32_t> read;
  };
  // A refused header costs its own record, never the good one behind it: with a body length of
  // 1025 or a time of 0 or -1 the first record is missing and 20 is still found by its magic. A
  // record cut by the end of the file, in its header (45 of 46 bytes) or by one byte of its body,
  // is not handed out. The 5000 junk bytes are longer than one block of 3000, so the search has to
  // go on over several blocks and still come to an end.
  const Case cases[] = {
      {"two good records", {a, b}, {10, 20}},
      {"the second magic", {Changed(a, [](PacketHeader& h) { h.m_dwMagic = kPacketMagicHelp; }), b}, {10, 20}},
      {"a file ending inside a header", {a, b.substr(0, 45)}, {10}},
      {"a body cut short", {a, b.substr(0, b.size() - 1)}, {10}},
      {"10 junk bytes behind a bad header", at(56), {20}},
      {"a body of 1025 bytes", {Changed(a, [](PacketHeader& h) { h.m_dwBodyLength = 1025; }), b}, {20}},
      {"time 0", {Changed(a, [](PacketHeader& h) { h.m_Time = 0; }), b}, {20}},
      {"time -1", {Changed(a, [](PacketHeader& h) { h.m_Time = ~uint64_t{0}; }), b}, {20}},
      {"magic at the last position but one", at(2995), {20}},
      {"magic at the last position", at(2996), {20}},
      {"magic across the block end", at(2997), {20}},
      {"magic across the block end, one byte in", at(2999), {20}},
      {"magic just behind the block", at(3000), {20}},
      {"junk to the end", {a, badHeader, stored_damage::Junk(5000)}, {10}},
  };
  for (const Case& c : cases) {
    // Write appends, so without this a case would also read the records of the cases before it.
    // Removing a file that is not there is no error, as in the first case.
    std::filesystem::remove(m_folder.Days().FilePath("20240115", ".data"));
    EXPECT_EQ(Read(c.pieces), c.read) << c.what;
  }
}

TEST_F(RecordReader, ReadsAFileThatGrowsWhileItIsRead) {
  const std::filesystem::path path = Write({Good(10)});
  Recorder recorder;
  recorder.onRecord = [&] {
    // The callback sees 1, 2 and 3 records. At 1 and 2 it appends another, at 3 it does not, which
    // gives 10, 20, 20 and lets the read end. A reader that took the file's size once at the open
    // would stop after 10.
    if (recorder.services.size() < 3) m_folder.Days().AppendBytes("20240115", ".data", Good(20));
  };
  ASSERT_EQ(ReadLogFile(path, recorder), FileRead::kRead);
  EXPECT_EQ(recorder.services, (std::vector<uint32_t>{10, 20, 20}));
}

// A ReadPoint carries the place from one read to the next. A record cut at the first read must
// come whole at the second, not lost and not twice. When the bytes before the point are no longer
// those that were read, the result is kChanged and nothing is handed out, since the offset no
// longer means the same place.
TEST_F(RecordReader, ReadsOnFromWhereItStoppedWithoutReadingARecordTwice) {
  const std::string a = Good(10), b = Good(20), c = Good(30);
  const std::string skipped = stored_damage::Junk(7);
  struct Case {
    const char* what;
    std::string first;   // in the file at the first read
    std::string second;  // in the file at the second read
    bool renamed;        // the second is a new copy renamed over the first, else the first grown in place
    std::vector<uint32_t> firstRead;
    FileRead result;  // of the second read
    std::vector<uint32_t> secondRead;
  };
  const Case cases[] = {
      {"whole records", a, a + b, false, {10}, FileRead::kRead, {20}},
      {"a record cut inside its header", a + b.substr(0, 20), a + b + c, false, {10}, FileRead::kRead, {20, 30}},
      {"a record cut inside its body", a + b.substr(0, b.size() - 1), a + b, false, {10}, FileRead::kRead, {20}},
      {"junk before the next record", a + skipped, a + skipped + b, false, {10}, FileRead::kRead, {20}},
      {"nothing new", a + b, a + b, false, {10, 20}, FileRead::kRead, {}},
      {"a newer copy that holds the old one", a + b, a + b + c, true, {10, 20}, FileRead::kRead, {30}},
      {"a copy that begins otherwise", a + b, c + a + b, true, {10, 20}, FileRead::kChanged, {}},
      {"a copy as long whose last record differs", a + b, a + c, true, {10, 20}, FileRead::kChanged, {}},
      {"a shorter copy", a + b, a, true, {10, 20}, FileRead::kChanged, {}},
      {"a file cut short in place", a + b, a, false, {10, 20}, FileRead::kChanged, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path path = m_folder.Days().FilePath("20240115", ".data");
    std::filesystem::remove(path);
    Write({c.first});
    ReadPoint point;
    Recorder first;
    ASSERT_EQ(ReadLogFile(path, first, &point), FileRead::kRead);
    EXPECT_EQ(first.services, c.firstRead);
    // The rename puts another file under the same path, so the reader cannot go by the file being
    // the same one; it has to compare what the file holds. A copy that begins with the old content
    // is read on from the old place.
    if (c.renamed) {
      stored::QueryFolder scratch;
      ASSERT_TRUE(scratch.Days().AppendBytes("20240115", ".data", c.second));
      std::filesystem::rename(scratch.Days().FilePath("20240115", ".data"), path);
    } else if (c.second.size() >= c.first.size()) {
      // Only the part beyond the first content is appended, so second has to begin with first in
      // these cases. With nothing new that part is empty.
      m_folder.Days().AppendBytes("20240115", ".data", c.second.substr(c.first.size()));
    } else {
      std::filesystem::resize_file(path, c.second.size());
    }
    Recorder second;
    // Kept to show that a read ending in kChanged leaves the point where it was.
    const uint64_t before = point.offset;
    EXPECT_EQ(ReadLogFile(path, second, &point), c.result);
    EXPECT_EQ(second.services, c.secondRead);
    // After a good second read the point stands at the end of the file, with junk that was passed
    // over counted in: the seven junk bytes lie before it as well.
    EXPECT_EQ(point.offset, c.result == FileRead::kRead ? c.second.size() : before);
  }
}

TEST_F(RecordReader, SkipsAFileThatCannotBeOpened) {
  Recorder recorder;
  // The day folder was never made, so the open itself fails; that has a result of its own, apart
  // from a file that was read and held no record.
  EXPECT_EQ(ReadLogFile(m_folder.Path() / "20240115" / "15.data", recorder), FileRead::kNotOpened);
}

TEST_F(RecordReader, TheDayFileReadersMarkEveryCallIntoTheFileSystemFromTheOpenToTheClose) {
  const std::filesystem::path records = Write({Good(10), Good(20)});
  ASSERT_TRUE(m_folder.Days().WriteFlux("20240115", {FluxStat{}}));
  // The callback holds calls by reference, so calls must outlive the reader that uses it; in the
  // loop below it is made before each read.
  auto marking = [](MarkedFileCalls& calls) { return [&calls](bool begins) { calls.Mark(begins); }; };
  struct Case {
    const char* name;
    std::function<bool(MarkedFileCalls& calls)> read;  // true when the file was read
  };
  const Case cases[] = {
      {"the record reader",
       [&](MarkedFileCalls& calls) {
         Recorder recorder;
         recorder.onFileCall = marking(calls);
         return ReadLogFile(records, recorder) == FileRead::kRead && recorder.services == std::vector<uint32_t>{10, 20};
       }},
      {"the record reader reading on",
       [&](MarkedFileCalls& calls) {
         Recorder recorder;
         recorder.onFileCall = marking(calls);
         // The point stands behind the first record and carries that record's bytes, which the
         // file still has there, so the reader goes on and hands out 20 alone.
         ReadPoint point{Good(10).size(), Good(10)};
         return ReadLogFile(records, recorder, &point) == FileRead::kRead &&
                recorder.services == std::vector<uint32_t>{20};
       }},
      {"the flux reader",
       [&](MarkedFileCalls& calls) {
         CFluxStats stats(stored::WholeDay(m_folder.Path()));
         DayWalk walk;
         walk.fileCall = marking(calls);
         size_t rows = 0;
         stats.Scan([&rows](size_t, std::vector<FluxRow>&& day) { rows += day.size(); }, [](std::vector<FluxRow>&&) {},
                    walk);
         // One FluxStat was stored for the day, so one row shows that the file was really opened
         // and read.
         return rows == 1;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MarkedFileCalls calls;
    EXPECT_TRUE(c.read(calls));
    // Exactly one open, made between a begin and an end; an open without the mark would give
    // false, a second one a longer list.
    EXPECT_EQ(calls.opens, std::vector<bool>{true});
    EXPECT_EQ(calls.closes, std::vector<bool>{true});
    // The last begin has had its end too, so no call is left marked after the reader has finished.
    EXPECT_FALSE(calls.inCall);
  }
}

TEST(DayFolders, NamesTheFileAfterTheLastTwoCharacters) {
  EXPECT_EQ(DayFilePath("/q", "20240115", ".data"), "/q/20240115/15.data");
  EXPECT_EQ(DayFilePath("/q", "2024011x", ".warn"), "/q/2024011x/1x.warn");
  // A name shorter than two characters is used whole.
  EXPECT_EQ(DayFilePath("/q", "2", ".data"), "/q/2/2.data");
  // Characters are counted, not bytes: each of these two takes three bytes in UTF-8, so cutting by
  // bytes would leave a broken name.
  EXPECT_EQ(DayFilePath("/q", "日志", ".flux"), "/q/日志/日志.flux");
}

TEST(DayFolders, RangeComparesAsTextIgnoringCase) {
  EXPECT_TRUE(IsNameInRange("20240110", "20240110", "20240120"));
  EXPECT_TRUE(IsNameInRange("20240120", "20240110", "20240120"));
  // Compared by its code, the capital X would come before the small a and fall out of the range;
  // with case ignored it lies between a and z.
  EXPECT_TRUE(IsNameInRange("2024011X", "2024011a", "2024011z"));
  EXPECT_FALSE(IsNameInRange("20240121", "20240110", "20240120"));
  // As text a prefix sorts before the longer name, so "2" comes before "20240110".
  EXPECT_FALSE(IsNameInRange("2", "20240110", "20240120"));
}

// A filter that passes every record of the range, and a scan of the record viewer over it.
class Scan : public ::testing::Test {
 protected:
  static constexpr uint64_t kAll = ~(uint64_t{1} << CLogFilter::kOnlyBlockedBit);

  void Open(uint64_t start, uint64_t end) {
    LogCondition condition;
    condition.serviceMask = kAll;
    condition.folder = m_folder.Path();
    condition.start = start;
    condition.end = end;
    // The old scan goes first because it was built over the filter that the next line replaces.
    m_scan.reset();
    m_filter = std::make_unique<CLogFilter>(std::move(condition));
    m_scan = std::make_unique<CLogScan>(*m_filter, kRecordViewer);
  }
  // The remarks of the rows stored, in key order.
  std::vector<std::string> Remarks() {
    std::vector<std::string> remarks;
    // The running number also counts rows that have been dropped, so this visits every page only
    // for tests that drop none. With no rows no page is asked for.
    for (int page = 0; page * CLogFilter::kPageSize < m_filter->RunningNumber(); ++page) {
      m_filter->ListPage(page,
                         [&](int32_t, const LogRow& row) { remarks.emplace_back(row.Field(record_row::kRemark)); });
    }
    return remarks;
  }
  void AddDay(const std::string& folder, const char* remark, uint64_t time = stored::kNoon) {
    ASSERT_TRUE(m_folder.Days().Append(folder, ".data",
                                       {Record(kRecordWeb, 10, {{"tp", stored::kTp}, {"remark", remark}}, time)}));
  }
  void WaitForEnd() {
    while (m_scan->IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // IsRunning only tells that the scan is over; the join also waits for its thread before the
    // test looks at the results.
    m_scan->Join();
  }

  // Members go in reverse order: the scan first, then the filter it works on, and the folder it
  // reads from last.
  stored::QueryFolder m_folder;
  std::unique_ptr<CLogFilter> m_filter;
  std::unique_ptr<CLogScan> m_scan;
};

TEST_F(Scan, ReadsTheDayFoldersOfTheRangeInNameOrder) {
  // All these records carry the same time, so only the folder names decide which of them a range
  // takes in.
  for (const char* day : {"20240131", "20240101", "20240115", "2024011x", "2"}) AddDay(day, day);
  ASSERT_TRUE(std::filesystem::create_directories(m_folder.Path() / "20240112"));  // no record file
  std::ofstream(m_folder.Path() / "20240113") << "a file, not a folder";

  Open(CDayFiles::FileTime(2024, 1, 10), CDayFiles::FileTime(2024, 1, 20, 23, 59, 59));
  m_scan->Scan();
  EXPECT_EQ(Remarks(), (std::vector<std::string>{"20240115", "2024011x"}));

  // As text "2" comes after "19991231" and before "20241231", so the folder left out of the first
  // range is read now, ahead of the others.
  Open(CDayFiles::FileTime(1999, 12, 31), CDayFiles::FileTime(2024, 12, 31));
  m_scan->Scan();
  EXPECT_EQ(Remarks(), (std::vector<std::string>{"2", "20240101", "20240115", "2024011x", "20240131"}));
}

TEST_F(Scan, WaitsAtTheRowCapUntilARowIsDropped) {
  const std::string packed = m_folder.Days().Pack(Record(kRecordWeb, 10, {{"tp", stored::kTp}}));
  std::string day;
  // Two more than the cap: one record to come in after the drop, and one still waiting, so that
  // the scan is paused again and not finished.
  for (size_t i = 0; i < CLogFilter::kMaxRows + 2; ++i) day += packed;
  ASSERT_TRUE(m_folder.Days().AppendBytes("20240115", ".data", day));
  // Start and end are the same instant and the records of that instant pass, so both ends of the
  // range belong to it.
  Open(stored::kNoon, stored::kNoon);
  ASSERT_TRUE(m_scan->Start(nullptr, nullptr));
  while (!m_filter->ReaderPaused()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(m_filter->HeldRows(), CLogFilter::kMaxRows);
  EXPECT_EQ(m_filter->ReadingFlag(), 0);

  // The next-page command at the cap drops the oldest row and lets one more record in.
  m_filter->DropFirstRow(1);
  // Right after the drop the reader may still show its earlier pause, so the loop waits for the
  // number to move and then for the new pause.
  while (m_filter->RunningNumber() == static_cast<int32_t>(CLogFilter::kMaxRows) || !m_filter->ReaderPaused())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(m_filter->RunningNumber(), static_cast<int32_t>(CLogFilter::kMaxRows) + 1);
  EXPECT_EQ(m_filter->HeldRows(), CLogFilter::kMaxRows);
  EXPECT_TRUE(m_scan->IsRunning());
}

TEST_F(Scan, AStopWhilePausedFinishesTheRecordAtHandAndClearsTheHandle) {
  AddDay("20240115", "first");
  AddDay("20240115", "second");
  Open(stored::kNoon, stored::kNoon);
  // With the flag at 0 before the start, the scan pauses at the first record, before any row is
  // stored.
  m_filter->SetReadingFlag(0);
  int ends = 0;
  ASSERT_TRUE(m_scan->Start(nullptr, [&] { ++ends; }));
  while (!m_filter->ReaderPaused()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(m_filter->RunningNumber(), 0);
  m_filter->RequestStop();
  WaitForEnd();
  // The record held during the pause is still stored after the stop, and the second one is not.
  EXPECT_EQ(Remarks(), (std::vector<std::string>{"first"}));
  EXPECT_EQ(ends, 1);
}

TEST_F(Scan, ClearsTheHandleAfterAnException) {
  AddDay("20240115", "first");
  AddDay("20240115", "second");
  Open(stored::kNoon, stored::kNoon);
  int ends = 0;
  // The exception comes out of the row callback on the scan's own thread, where it must not end
  // the program; the end callback still has to run, once.
  ASSERT_TRUE(m_scan->Start([](int32_t, uint32_t) { throw std::runtime_error("viewer gone"); }, [&] { ++ends; }));
  WaitForEnd();
  EXPECT_EQ(m_filter->RunningNumber(), 1);
  EXPECT_EQ(ends, 1);
  // A scan that has ended refuses another start; Open makes a new filter and a new scan instead.
  EXPECT_FALSE(m_scan->Start(nullptr, nullptr));
}

}  // namespace
