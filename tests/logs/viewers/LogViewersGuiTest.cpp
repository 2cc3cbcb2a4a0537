// The four record viewers over day folders written by the stand-in's writer: the counter and the pages, Enter as
// go-to, the sort of the page, the close while the file system holds the reader, the columns and export buttons of each
// viewer (the exports themselves: PageExportGuiTest), and what their open commands start (recorded, not started).
#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <future>
#include <map>
#include <utility>

#include "common/MachineManager.h"
#include "console/controls/ControlId.h"
#include "console/controls/EditListCtrl.h"
#include "console/controls/MessageBox.h"
#include "console/controls/Str.h"
#include "console/session/ExternalProgram.h"
#include "link/RecordText.h"
#include "logs/records/DayFolders.h"
#include "logs/records/LogViewerKind.h"
#include "logs/transfer/LogTransfer.h"
#include "logs/viewers/FileLogLookDlg.h"
#include "logs/viewers/LookLogDlg.h"
#include "logs/viewers/MailLogLookDlg.h"
#include "logs/viewers/WarnLogLookDlg.h"
#include "res/ids/LiveIds.h"
#include "res/ids/LogViewerIds.h"
#include "res/ids/SharedIds.h"
#include "tests/logs/FakeTransferRunner.h"
#include "tests/logs/StoredLogs.h"
#include "tests/support/LinkCapture.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestContext.h"

namespace {

using namespace ids;
using stored::Record;

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The destination port is the last of the slash-separated fields, so Tp(80) and Tp(443) give
// records that differ in that one column alone.
std::string Tp(int dstPort) {
  return "pc1/00:11:22:33:44:55/66:77:88:99:AA:BB/10.0.0.1/10.0.0.2/6/1025/" + std::to_string(dstPort);
}

// A press, then the double click as the platform reports the second press of one: to the widget under the
// pointer by then (the cell viewer that the first press opened, if any).
void DoubleClick(QWidget* widget, QPoint at) {
  // The first press and release go to the widget itself. They may open a cell viewer over the
  // cell, so the widget under the pointer is looked up only afterwards, with childAt.
  QTest::mousePress(widget, Qt::LeftButton, {}, at);
  QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
  QWidget* under = widget->childAt(at);
  QWidget* target = under && under->isVisible() ? under : widget;
  // The point was given in the outer widget's coordinates and the second press may land on a
  // child, so it is mapped to the target; without this the event would carry the wrong position
  // inside the child.
  const QPoint local = target->mapFrom(widget, at);
  // The event is built by hand because QTest's own double click sends its whole series to a single
  // widget, while here the second press may belong to another one than the first.
  QMouseEvent doubleClick(QEvent::MouseButtonDblClick, local, target->mapToGlobal(local), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &doubleClick);
  QTest::mouseRelease(target, Qt::LeftButton, {}, local);
}

// A double click on every cell of the first row that can be seen runs the viewer's double-click command.
template <typename Started>
void ExpectEveryColumnOpens(CLogViewerDlg& viewer, Started& started, const QStringList& opened) {
  // Checks each visible cell of row 0 in turn. The list needs at least one row, and the double
  // click has to start one program with exactly the given name and arguments.
  CEditListCtrl* list = viewer.List();
  for (int column = 0; column < list->columnCount(); ++column) {
    // A width of 1 or less marks a hidden column: there is no cell to hit with the mouse.
    if (list->columnWidth(column) <= 1) continue;
    started.clear();
    list->scrollToItem(list->item(0, column));
    DoubleClick(list->viewport(), list->visualItemRect(list->item(0, column)).center());
    // The expected value is a list with one start in it, so a command that ran twice for one
    // double click fails here just as one that did not run at all.
    EXPECT_EQ(started, (std::remove_reference_t<decltype(started)>{opened})) << column;
  }
}

// The stream is a temporary: it is closed, and the script written out, at the end of its
// statement, before the file gets its execute permission.
void MakeExecutable(const std::string& path) {
  std::ofstream(path) << "#!/bin/sh\nexit 0\n";
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// A query folder, a context whose program folder holds the backed-up item viewer, a desktop opener on PATH, the
// programs started recorded and the boxes shown answered.
class ViewerTest : public ::testing::Test {
 protected:
  // PATH is replaced and not extended, so a search for the desktop opener can find nothing but the
  // stub in bin. The old value is kept for TearDown, since the environment belongs to the whole
  // process and later tests share it.
  void SetUp() override {
    const std::string bin = m_tools / "bin";
    std::filesystem::create_directories(bin);
    MakeExecutable(bin + "/xdg-open");
    m_oldPath = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(bin));
    MakeExecutable(m_context.m_folder / "Parcelview.exe");
    // Records the program's bare file name followed by its arguments, so expectations need not
    // know the temporary folders. Returning true tells the caller that the start succeeded, though
    // nothing runs.
    SetProgramStarter([this](const QString& program, const QStringList& arguments) {
      m_started.push_back(QStringList{QFileInfo(program).fileName()} + arguments);
      return true;
    });
    // The answer is read from m_answer when a box appears, not when the responder is set, so a
    // test can switch between Yes and No midway.
    SetMessageBoxResponder([this](const BoxRequest& box) {
      m_boxes.push_back(box.text);
      return m_answer;
    });
  }
  // Both hooks hold this fixture's address and must be taken out before it is destroyed; a box or
  // a program start in a later test would otherwise reach a dead object.
  void TearDown() override {
    SetMessageBoxResponder({});
    SetProgramStarter({});
    qputenv("PATH", m_oldPath);
  }

  LogCondition Condition() const { return stored::WholeDay(m_folder.Path()); }
  QString ProgramFolder() const { return QString::fromStdU16String(m_context.m_settings.Path); }
  void Write(const std::vector<LiveRecord>& records, const char* extension = ".data") {
    ASSERT_TRUE(m_folder.Days().Append("20240115", extension, records));
  }
  // Packs the record once and appends all copies in a single write, which keeps days of a thousand
  // rows quick to make. The rows are identical except for the serial number that the list gives
  // them.
  void WriteCopies(const LiveRecord& record, int count) {
    const std::string packed = m_folder.Days().Pack(record);
    std::string day;
    for (int i = 0; i < count; ++i) day += packed;
    ASSERT_TRUE(m_folder.Days().AppendBytes("20240115", ".data", day));
  }
  // The viewer, shown, once its reader has ended.
  template <typename Viewer, typename... Args>
  std::unique_ptr<Viewer> Open(Args... args) {
    // The arguments go between the parent and the condition; the last one, null, means that no
    // transfer is being followed. The spy is set up before the window is shown, so the reader's
    // end cannot slip past it.
    auto viewer = std::make_unique<Viewer>(nullptr, args..., Condition(), nullptr);
    QSignalSpy ended(&viewer->Core(), &CLogViewerCore::readerEnded);
    viewer->show();
    EXPECT_TRUE(ended.wait(20000));
    return viewer;
  }
  static QString Edit(QWidget& viewer, int id) { return FindById<QLineEdit>(&viewer, id)->text(); }
  // Texts of one column from top to bottom, for the page now shown only. Each row must already
  // have an item in that column, as the pointer is used unchecked.
  static QStringList Column(CLogViewerDlg& viewer, int column) {
    QStringList texts;
    for (int row = 0; row < viewer.List()->rowCount(); ++row) texts << viewer.List()->item(row, column)->text();
    return texts;
  }
  // Enter is sent to the edit itself, so this takes the keyboard path to a page and not a
  // button's.
  static void GoTo(CLogViewerDlg& viewer, const QString& page) {
    auto* edit = FindById<QLineEdit>(&viewer, IDC_LOG_GOTO_PAGE);
    edit->setText(page);
    QTest::keyClick(edit, Qt::Key_Return);
  }
  // canonicalFilePath gives an empty string for a path that does not exist, so call this only once
  // the file or folder has been created. It also resolves links, as the temporary folder may lie
  // behind one.
  QString Canonical(const std::string& relative) const {
    return QFileInfo(QString::fromStdString((m_folder.Path() / relative).string())).canonicalFilePath();
  }

  stored::QueryFolder m_folder;
  TempFolder m_tools;
  CMachineManager m_store;
  LinkCapture m_capture;
  // Built from m_store and m_capture, so it has to stay declared after them: members are
  // constructed in order of declaration and destroyed in reverse.
  TestContext m_context{m_store, m_capture.link};
  QByteArray m_oldPath;
  // One entry for each start, in order: the program's file name, then its arguments.
  std::vector<QStringList> m_started;
  QStringList m_boxes;
  // Yes unless a test says otherwise, so that a question does not stop the command that asked it.
  QMessageBox::StandardButton m_answer = QMessageBox::Yes;
};

TEST_F(ViewerTest, FiveHundredRowsFillThePageAndTheCounterNamesASecondPage) {
  WriteCopies(Record(kRecordWeb, 10, {{"tp", stored::kTp}}), 500);
  auto viewer = Open<CLookLogDlg>(false);
  // The page count is rows / 500 + 1: 500 / 500 + 1 = 2. A page that is exactly full already
  // brings the next one, which is empty until more rows come; the steps below go to it and find no
  // rows.
  EXPECT_EQ(Edit(*viewer, IDC_LOG_COUNTER), U("页:2,日志:500"));
  EXPECT_EQ(Edit(*viewer, IDC_LOG_PAGE), "1");
  EXPECT_EQ(viewer->List()->rowCount(), 500);
  EXPECT_TRUE(viewer->List()->selectedItems().isEmpty());
  GoTo(*viewer, "2");
  EXPECT_EQ(Edit(*viewer, IDC_LOG_PAGE), "2");
  EXPECT_EQ(viewer->List()->rowCount(), 0);
}

TEST_F(ViewerTest, TheViewerSaysHowItsQueryStandsAndListsWhatATransferBringsAfterItsReaderPassed) {
  using namespace record_row;
  FakeTransferRunner runner;
  // Record times count steps of 100 nanoseconds, so one second is 10,000,000 of them.
  const uint64_t second = 10'000'000;
  const uint64_t noon = stored::kNoon;
  // The last record lies in the end's last second.
  const uint64_t last = CDayFiles::FileTime(2024, 1, 15, 23, 59, 59) + second / 2;
  // Records made here differ in nothing but their time, which is why the time column alone is
  // enough to tell which copy of the day is listed.
  auto at = [&](uint64_t time) { return Record(kRecordWeb, 10, {{"tp", stored::kTp}}, time); };
  auto times = [](const std::vector<uint64_t>& copy) {
    QStringList texts;
    for (const uint64_t time : copy) texts << QString::fromStdU16String(FormatRecordTime(time));
    return texts;
  };
  // The day's file as a transfer brings it: a whole new copy of the server's, renamed over the one there.
  auto replaceDay = [&](const std::vector<uint64_t>& copy) {
    // The copy is written in a folder of its own and moved in by one rename, so the reader meets
    // either the old file or the new one and not a half-written day. The rename needs both folders
    // on the same file system.
    std::vector<LiveRecord> records;
    for (const uint64_t time : copy) records.push_back(at(time));
    stored::QueryFolder scratch;
    ASSERT_TRUE(scratch.Days().Append("20240115", ".data", records));
    std::filesystem::rename(scratch.Days().FilePath("20240115", ".data"),
                            m_folder.Days().FilePath("20240115", ".data"));
  };
  struct Case {
    const char* name;
    bool transfer;
    int code;        // how the transfer ends
    uint32_t state;  // the label's text at the end; 0 empty
    // The copies the transfer brings after the reader has listed the day's first one (the noon record); the
    // list shows each of them whole, and nothing else, once the reader has passed.
    std::vector<std::vector<uint64_t>> copies;
  };
  // With a transfer the list grows from 1 row to 2 and then 4 in the two cases whose copies extend
  // the first. In the last case the noon row has to vanish: the copies start five seconds later,
  // so the rows go from 1 to 2 and then 3, none of them the one first read.
  const Case cases[] = {
      {"nothing matches, the count says 0", false, 0, 0, {}},
      {"a transfer that succeeds",
       true,
       0,
       IDS_LOG_TRANSFER_DONE,
       {{noon, noon + second}, {noon, noon + second, noon + 2 * second, last}}},
      {"a transfer that fails",
       true,
       3,
       IDS_LOG_TRANSFER_FAILED,
       {{noon, noon + second}, {noon, noon + second, noon + 2 * second, last}}},
      {"a day the server wrote anew, whose copy does not begin with the one read",
       true,
       0,
       IDS_LOG_TRANSFER_DONE,
       {{noon + 5 * second, noon + 6 * second}, {noon + 5 * second, noon + 6 * second, noon + 7 * second}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_boxes.clear();
    // Removes the day that the case before left behind; its rows would otherwise be listed from
    // the start.
    std::filesystem::remove_all(m_folder.Path() / "20240115");
    // The runner is shared by the cases and keeps its list of starts. The size before the start is
    // the index of the transfer about to begin, which End needs later.
    const size_t start = runner.Starts().size();
    std::shared_ptr<const CLogTransfer> transfer;
    if (c.transfer) {
      // The day has to be there before the window opens: the wait for one row below is what proves
      // that the reader has passed it once.
      Write({at(noon)});
      transfer = runner.StartTransfer(m_context.m_settings, m_folder.Path().u16string());
      ASSERT_TRUE(transfer);
    }
    auto viewer = std::make_unique<CLookLogDlg>(nullptr, false, Condition(), transfer);
    QSignalSpy ended(&viewer->Core(), &CLogViewerCore::readerEnded);
    viewer->show();
    auto* state = FindById<QLabel>(viewer.get(), IDC_LOG_TRANSFER_STATE);
    QStringList listed;
    if (c.transfer) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->List()->rowCount() == 1; }, 20000));
      // The list is not taken for the whole result while the transfer runs.
      EXPECT_EQ(state->text(), Str(IDS_LOG_TRANSFER_RUNNING));
      EXPECT_TRUE(viewer->Core().IsReading());
      for (const std::vector<uint64_t>& copy : c.copies) {
        // Each copy is waited for before the next replaces it. Without the wait the reader might
        // see only the last one, and the step from one copy to another would go untested.
        replaceDay(copy);
        listed = times(copy);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Column(*viewer, kTime + 1) == listed; }, 20000))
            << Column(*viewer, kTime + 1).join(u',').toStdString();
      }
      // The signal must not come: as long as the transfer runs, the reader goes on following the
      // folder even though nothing new arrives. The wait is short because it runs its full time
      // whenever the test passes.
      EXPECT_FALSE(ended.wait(50));
      runner.End(start, c.code);
    }
    // wait() reports only a signal that arrives during the call. The count is asked first because
    // the end may already have come in while an earlier wait ran the event loop.
    ASSERT_TRUE(ended.count() > 0 || ended.wait(20000));
    QTest::qWait(150);  // the counter's last turn
    EXPECT_EQ(Column(*viewer, kTime + 1), listed);
    // Each row once: the count is that of the last copy.
    EXPECT_EQ(Edit(*viewer, IDC_LOG_COUNTER), U("页:1,日志:") + QString::number(listed.size()));
    // A query without a transfer has no state to tell, so its label stays empty.
    EXPECT_EQ(state->text(), c.state ? Str(c.state) : QString());
    EXPECT_TRUE(m_boxes.isEmpty());  // the query that started the transfer tells a failure
  }
}

TEST_F(ViewerTest, EnterGoesToThePageOfTheEditAndOnlyToAPageThatIsThere) {
  WriteCopies(Record(kRecordWeb, 10, {{"tp", stored::kTp}}), 1200);
  auto viewer = Open<CLookLogDlg>(false);
  GoTo(*viewer, "3");
  EXPECT_EQ(Edit(*viewer, IDC_LOG_PAGE), "3");
  // Serials start at 0 and run on across the pages. Pages 1 and 2 hold 0 to 499 and 500 to 999,
  // which leaves the third with 1000 to 1199, that is 200 rows.
  const QStringList serials = Column(*viewer, 0);
  ASSERT_EQ(serials.size(), 200);
  EXPECT_EQ(serials.front(), "1000");
  EXPECT_EQ(serials.back(), "1199");
  // The item's user data holds the serial within the whole result, not the row on the page: row 0
  // of page 3 gives 1000.
  EXPECT_EQ(viewer->List()->item(0, 0)->data(Qt::UserRole).toInt(), 1000);
  // 0 and -1 lie below the first page, 4 lies above 1200 / 500 + 1 = 3, and x is no number. Each
  // is ignored and leaves the page edit at 3.
  for (const char* page : {"0", "-1", "4", "x"}) {
    GoTo(*viewer, page);
    EXPECT_EQ(Edit(*viewer, IDC_LOG_PAGE), "3") << page;
  }
  EXPECT_TRUE(viewer->isVisible());  // Enter pressed no button
  QTest::mouseClick(FindById<QPushButton>(viewer.get(), IDC_LOG_PREVIOUS), Qt::LeftButton);
  EXPECT_EQ(Edit(*viewer, IDC_LOG_PAGE), "2");
  (void)SaveScreenshot(*viewer, "log-viewer-records", QSize(1200, 500));
}

TEST_F(ViewerTest, SortsThePageNumbersAsNumbersAndTimesAsText) {
  using namespace record_row;
  const uint64_t hour = 36'000'000'000;
  // The records are written in neither order, so the list cannot look sorted by chance. The ports
  // also tell the two kinds of sort apart: as text, 443 would come before 80.
  Write({Record(kRecordWeb, 10, {{"tp", Tp(8080).c_str()}}, stored::kNoon + 2 * hour),
         Record(kRecordWeb, 10, {{"tp", Tp(80).c_str()}}, stored::kNoon - 3 * hour),
         Record(kRecordWeb, 10, {{"tp", Tp(443).c_str()}}, stored::kNoon)});
  auto viewer = Open<CLookLogDlg>(false);
  // Column 0 is the serial number, so a field's index from record_row is shifted by one to get its
  // column. A first click sorts ascending, a second on the same column descending, and a click on
  // another column starts ascending again.
  viewer->OnColumnClick(kDstPort + 1);
  EXPECT_EQ(Column(*viewer, kDstPort + 1), (QStringList{"80", "443", "8080"}));
  viewer->OnColumnClick(kDstPort + 1);
  EXPECT_EQ(Column(*viewer, kDstPort + 1), (QStringList{"8080", "443", "80"}));
  viewer->OnColumnClick(kTime + 1);
  EXPECT_EQ(Column(*viewer, kTime + 1),
            (QStringList{"2024-01-15 09:00:00", "2024-01-15 12:00:00", "2024-01-15 14:00:00"}));
  EXPECT_TRUE(m_boxes.isEmpty());
}

TEST_F(ViewerTest, SortingMoreThanAThousandRowsAsksFirst) {
  // One row more than a thousand. The page shown holds only 500 of them, so it is the size of the
  // whole result that brings up the question.
  WriteCopies(Record(kRecordWeb, 10, {{"tp", stored::kTp}}), 1001);
  auto viewer = Open<CLookLogDlg>(false);
  m_answer = QMessageBox::No;
  viewer->OnColumnClick(0);
  viewer->OnColumnClick(0);  // a refused sort remembers nothing: this is the first one again
  EXPECT_EQ(m_boxes, (QStringList{Str(IDS_LOG_SORT_MANY), Str(IDS_LOG_SORT_MANY)}));
  EXPECT_EQ(viewer->List()->item(0, 0)->text(), "0");
  m_answer = QMessageBox::Yes;
  viewer->OnColumnClick(0);
  EXPECT_EQ(viewer->List()->item(0, 0)->text(), "0");
  // The second accepted click sorts descending. The first row becomes 499 and not 1000, because
  // only the rows of the page shown are sorted.
  viewer->OnColumnClick(0);
  EXPECT_EQ(viewer->List()->item(0, 0)->text(), "499");
}

TEST_F(ViewerTest, ADayFileThatIsAPipeIsNotReadAndTheReaderEnds) {
  // Nobody writes the pipe: opened as a file, it would hold the reader for good.
  const std::filesystem::path day = m_folder.Days().FilePath("20240115", ".data");
  std::filesystem::create_directories(day.parent_path());
  ASSERT_EQ(mkfifo(day.c_str(), 0600), 0);
  auto viewer = Open<CLookLogDlg>(false);
  // Open has already waited for the reader's end. The pipe counts as a day without records: the
  // list stays empty, the window closes as usual and no box is shown.
  EXPECT_FALSE(viewer->Core().IsReading());
  EXPECT_EQ(viewer->List()->rowCount(), 0);
  QTest::mouseClick(FindById<QPushButton>(viewer.get(), IDC_LOG_EXIT), Qt::LeftButton);
  EXPECT_FALSE(viewer->isVisible());
  EXPECT_TRUE(m_boxes.isEmpty());
}

TEST_F(ViewerTest, ExitClosesTheViewerWhileTheFileSystemHoldsTheReader) {
  // A share that hangs, stood for by an opener of the test's own: its open or its close waits until the test lets
  // it go, or its file is a pipe whose reads wait for more once the first record is in.
  const std::filesystem::path day = m_folder.Days().FilePath("20240115", ".data");
  std::filesystem::create_directories(day.parent_path());
  ASSERT_EQ(mkfifo(day.c_str(), 0600), 0);
  const std::string packed = m_folder.Days().Pack(Record(kRecordWeb, 10, {{"tp", stored::kTp}}));
  enum class Hangs { kOpen, kRead, kClose };
  const std::pair<Hangs, const char*> cases[] = {
      {Hangs::kOpen, "open hangs"}, {Hangs::kRead, "read hangs"}, {Hangs::kClose, "close hangs"}};
  for (const auto& [hangs, name] : cases) {
    SCOPED_TRACE(name);
    m_boxes.clear();
    // Opened for reading and writing, a pipe does not wait for a partner here, and the record fits
    // its buffer, so neither call blocks. Bytes left over vanish once all ends are closed, so each
    // case starts with exactly one record.
    int writer = ::open(day.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, packed.data(), packed.size()), static_cast<ssize_t>(packed.size()));
    std::promise<void> release;
    // A shared future, since both the opener and the closer may wait on it. They hold it by value,
    // so it stays valid on the reader's thread whatever the test does meanwhile.
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> called{false};  // the call that hangs has begun
    // The structured binding is captured under a name of its own, as C++17 lets no lambda capture
    // one directly. called and writer are held by reference, so the reader has to be gone before
    // this turn of the loop ends.
    SetDayFileOpener([&, released, hangs = hangs](const std::filesystem::path& path) {
      if (hangs == Hangs::kOpen) {
        // Set before the wait: this is how the test knows that the reader is inside the call and
        // not merely on its way there.
        called = true;
        released.wait();
      }
      // Reads that wait while the test's end is open, and see the end once it is closed.
      CFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
      ::fcntl(fd.Get(), F_SETFL, O_RDONLY);
      // In the other two cases the writing end stays open, so after the one record a read waits
      // for more. For the close to be reached the file must end, which is why the writer is closed
      // first; the -1 left in its place keeps it from being closed twice.
      if (hangs != Hangs::kClose) return fd;
      ::close(std::exchange(writer, -1));
      // Release hands the descriptor over, so the first object no longer closes it; the new one
      // closes it through the function given here, which waits before the real close.
      return CFd(fd.Release(), [&called, released](int held) {
        called = true;
        released.wait();
        return ::close(held);
      });
    });
    auto viewer = std::make_unique<CLookLogDlg>(nullptr, false, Condition(), nullptr);
    // Becomes null when the core is deleted. It lets the test watch the core after the viewer that
    // gave it out is gone.
    QPointer<CLogViewerCore> core(&viewer->Core());
    viewer->show();
    if (hangs == Hangs::kRead)
      ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->Core().Filter().RunningNumber() == 1; }, 20000));
    else
      ASSERT_TRUE(QTest::qWaitFor([&] { return called.load(); }, 20000));
    // Exit is pressed only once the reader is known to be inside a file call; otherwise the window
    // might close in the ordinary way, with the reader still free to stop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->Core().ReaderInFileCall(); }, 20000));

    QTest::mouseClick(FindById<QPushButton>(viewer.get(), IDC_LOG_EXIT), Qt::LeftButton);
    EXPECT_FALSE(viewer->isVisible());
    EXPECT_EQ(viewer->result(), QDialog::Accepted);
    EXPECT_TRUE(m_boxes.isEmpty());
    // Destroying the window must not wait for the held reader, or the test would hang on this
    // line. The core has to outlive the window, because the reader's thread still uses it.
    viewer.reset();
    EXPECT_FALSE(core.isNull()) << "the reader is still held";

    // Once the file system lets go, the reader ends and its core goes with it.
    release.set_value();
    // This, not the promise, is what ends the hanging read: with the last writer gone the read
    // returns the end of the file. In the close case the opener has already closed it and writer
    // is -1.
    if (writer >= 0) ::close(writer);
    EXPECT_TRUE(QTest::qWaitFor([&] { return core.isNull(); }, 20000));
    // The opener refers to variables of this turn, so it is removed before they go, and only after
    // the core is gone and no reader can still be calling it.
    SetDayFileOpener({});
  }
}

TEST_F(ViewerTest, EachViewerHasItsColumnsAndItsExports) {
  // Only the alarm viewer has a record to show. The columns and the enabled buttons checked below
  // therefore do not depend on there being rows.
  Write({Record(kRecordAlarm, 205, {{"winfo", "IP 改了"}})}, ".warn");
  auto records = Open<CLookLogDlg>(true);
  auto files = Open<CFileLogLookDlg>(ProgramFolder());
  auto mails = Open<CMailLogLookDlg>(ProgramFolder());
  auto alarms = Open<CWarnLogLookDlg>();
  struct Case {
    CLogViewerDlg* viewer;
    int id;
    uint32_t lastTitle;
  };
  const Case cases[] = {{records.get(), IDD_LOOK_LOG, IDS_COLUMN_REMARK},
                        {files.get(), IDD_FILE_LOG, IDS_COLUMN_REMARK},
                        {mails.get(), IDD_MAIL_LOG, IDS_COLUMN_REMARK},
                        {alarms.get(), IDD_WARN_LOG, IDS_LOG_COL_ALARM}};
  for (const Case& c : cases) {
    EXPECT_EQ(GetControlId(c.viewer), c.id);
    // The list shows the viewer's columns in their order, from the serial number to the last.
    const int columns = static_cast<int>(c.viewer->Columns().size());
    ASSERT_EQ(c.viewer->List()->columnCount(), columns) << c.id;
    for (int column = 0; column < columns; ++column) {
      EXPECT_EQ(c.viewer->List()->horizontalHeaderItem(column)->text(), Str(c.viewer->Columns()[column].title))
          << c.id << " " << column;
    }
    EXPECT_EQ(c.viewer->List()->horizontalHeaderItem(0)->text(), Str(IDS_COLUMN_SERIAL));
    EXPECT_EQ(c.viewer->List()->horizontalHeaderItem(columns - 1)->text(), Str(c.lastTitle));
    for (int button : {IDC_LOG_SAVE_TEXT, IDC_LOG_SAVE_EXCEL, IDC_LOG_PREVIEW, IDC_LOG_PRINT})
      EXPECT_TRUE(FindById<QPushButton>(c.viewer, button)->isEnabled()) << c.id << " " << button;
  }
  // Opened with true, the record viewer keeps the title column in the list but shrinks it to a
  // width of 1, so the column numbers stay the same as in a viewer opened with false.
  EXPECT_EQ(records->List()->columnWidth(record_row::kTitle + 1), 1);
  EXPECT_EQ(alarms->List()->item(0, alarm_row::kService + 1)->text(), U("报警:修改IP"));
  EXPECT_EQ(alarms->List()->item(0, alarm_row::kInfo + 1)->text(), U("IP 改了"));
  (void)SaveScreenshot(*alarms, "log-viewer-alarms", QSize(1000, 300));
}

TEST_F(ViewerTest, TimeAddressAndMacColumnsShowTheirWholeTextsAndTheViewersOpenOverTheScreen) {
  auto records = Open<CLookLogDlg>(false);
  auto files = Open<CFileLogLookDlg>(ProgramFolder());
  auto mails = Open<CMailLogLookDlg>(ProgramFolder());
  auto alarms = Open<CWarnLogLookDlg>();
  // Sample texts for each column title. They are full-length values, among them some made of
  // digits and letters that are wide in many proportional fonts, so a column that fits one value
  // by luck still fails on another.
  const std::map<uint32_t, QStringList> longest = {
      {IDS_LOG_COL_TIME, {"2026-12-12 08:00:00", "2000-08-28 20:08:08"}},
      {IDS_LOG_COL_IP, {"192.168.100.200", "255.255.255.255", "208.208.208.208"}},
      {IDS_LOG_COL_SRC_IP, {"192.168.100.200"}},
      {IDS_LOG_COL_DST_IP, {"192.168.100.200"}},
      {IDS_LOG_COL_MAC, {"00:1A:2B:3C:4D:5E", "DD:DD:DD:DD:DD:DD", "88:88:88:88:88:88"}},
      {IDS_LOG_COL_SRC_MAC, {"66:77:88:99:AA:BB"}},
      {IDS_LOG_COL_DST_MAC, {"00:11:22:33:44:55"}},
  };
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  for (CLogViewerDlg* viewer : {static_cast<CLogViewerDlg*>(records.get()), static_cast<CLogViewerDlg*>(files.get()),
                                static_cast<CLogViewerDlg*>(mails.get()), static_cast<CLogViewerDlg*>(alarms.get())}) {
    CEditListCtrl* list = viewer->List();
    // The room a cell's text has: the column less the grid line and the item's margins on both sides.
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    const QFontMetrics metrics(list->font());
    // Counts the columns whose title was found in the table. Without the check at the end, a
    // viewer in which no title matched would pass with nothing measured.
    int checked = 0;
    for (int column = 0; column < list->columnCount(); ++column) {
      if (list->columnWidth(column) <= 1) continue;  // hidden
      const QString title = list->horizontalHeaderItem(column)->text();
      for (const auto& [id, texts] : longest) {
        if (Str(id) != title) continue;
        ++checked;
        // With a width of 140 and a margin of 3, the text has 140 - 1 - 6 = 133 pixels. elidedText
        // returns its input unchanged only if it fits that room, so any shortening shows up as a
        // difference.
        const int room = list->columnWidth(column) - 1 - 2 * margin;
        for (const QString& text : texts)
          EXPECT_EQ(metrics.elidedText(text, Qt::ElideRight, room), text) << GetControlId(viewer) << " " << column;
      }
    }
    EXPECT_GE(checked, 3) << GetControlId(viewer);
  }
  // Where no window manager maximises it, a viewer still opens over the screen: its place before it is shown.
  const CLookLogDlg unshown(nullptr, false, Condition(), nullptr);
  // The geometry is read without a call to show, so it is the constructor that must have placed
  // the window.
  EXPECT_EQ(unshown.geometry(), screen);
}

TEST_F(ViewerTest, TheRecordViewerOpensPagesOnlyAsWebAddresses) {
  using namespace record_row;
  auto web = [](const char* host, const char* url) {
    return Record(kRecordWeb, 10, {{"tp", stored::kTp}, {"webhost", host}, {"url", url}});
  };
  Write({web("a.com", "/x"), web("HTTP://A.com", "/X"), web("abc", "x"), web("c:", "/x.exe?http://")});
  auto viewer = Open<CLookLogDlg>(false);
  const std::vector<QStringList> expected = {
      {"xdg-open", "http://a.com/x"}, {"xdg-open", "HTTP://A.com/X"}, {}, {"xdg-open", "http://c:/x.exe?http://"}};
  viewer->RunCommand(ID_OPEN_PAGE);  // nothing selected
  EXPECT_TRUE(m_started.empty());
  for (int row = 0; row < 4; ++row) {
    m_started.clear();
    viewer->List()->selectRow(row);
    viewer->RunCommand(ID_OPEN_PAGE);
    EXPECT_EQ(m_started.empty() ? QStringList() : m_started.back(), expected[row]) << row;
  }
  ExpectEveryColumnOpens(*viewer, m_started, expected[0]);
  // A single click still shows a cell's whole text in the cell viewer.
  viewer->List()->scrollToItem(viewer->List()->item(0, 0));
  // The title column shows just the url field, so the cell viewer holds /x, while the open command
  // joins it to the host.
  QTest::mouseClick(viewer->List()->viewport(), Qt::LeftButton, {},
                    viewer->List()->visualItemRect(viewer->List()->item(0, record_row::kTitle + 1)).center());
  ASSERT_NE(viewer->List()->GetViewer(), nullptr);
  EXPECT_EQ(viewer->List()->GetViewer()->text(), "/x");
}

TEST_F(ViewerTest, TheFileViewerOpensBackedUpItemsWithTheirViewerByServiceAndOnlyInsideTheQueryFolder) {
  std::filesystem::create_directories(m_folder.Path() / "20240115" / "web");
  std::ofstream(m_folder.Path() / "20240115" / "web" / "page.htm") << "<html/>";
  auto item = [](uint32_t service, const char* flags, const char* path, const char* name = "page.htm") {
    // The flags argument fills three fields of its own, as in 1/0/1, and the folder comes last,
    // after the file name. The folder is written with backslashes and starts from the query
    // folder.
    const std::string fi = std::string("pc1/2048/") + flags + "/1025/10.0.0.2/80/6/" + name + "/" + path;
    return Record(kRecordBackup, service, {{"fi", fi.c_str()}, {"refer", "a.com/首页"}});
  };
  Write(
      {item(10, "1/0/1", "\\20240115\\web"), item(10, "0/0/2", "\\20240115\\web"), item(60, "0/0/1", "\\20240115\\web"),
       item(180, "0/0/1", "\\20240115\\web"), item(10, "1/0/1", "\\..\\..\\x"), item(180, "0/0/1", "", "")},
      ".file");
  auto viewer = Open<CFileLogLookDlg>(ProgramFolder());
  const QString page = Canonical("20240115/web/page.htm");
  const QString title = U("a.com/首页");
  // For service 10 the first flag picks -gzip or -nozip and the third -nomal or -chuck, with the
  // page's title last. Service 60 gets -mail alone, and service 180 goes to the desktop opener as
  // a file address. The fifth item climbs out of the query folder and starts nothing.
  const std::vector<QStringList> expected = {
      {"Parcelview.exe", page, "-html", "-gzip", "-nomal", title},
      {"Parcelview.exe", page, "-html", "-nozip", "-chuck", title},
      {"Parcelview.exe", page, "-mail"},
      {"xdg-open", QUrl::fromLocalFile(page).toString()},
      {},
      {},  // no file name: not the query folder
  };
  for (int row = 0; row < 6; ++row) {
    m_started.clear();
    viewer->List()->selectRow(row);
    viewer->RunCommand(ID_OPEN_BACKUP);
    EXPECT_EQ(m_started.empty() ? QStringList() : m_started.back(), expected[row]) << row;
  }
  // Row 5 is still selected, so the folder command is refused as well. That makes three boxes: one
  // each for opening rows 4 and 5, and one for this folder.
  viewer->RunCommand(ID_OPEN_FOLDER);
  EXPECT_TRUE(m_started.empty());
  EXPECT_EQ(m_boxes, (QStringList{Str(IDS_LOG_NO_FILE), Str(IDS_LOG_NO_FILE), Str(IDS_LOG_NO_FILE)}));

  m_started.clear();
  viewer->List()->selectRow(0);
  viewer->RunCommand(ID_OPEN_FOLDER);
  viewer->RunCommand(ID_OPEN_PAGE);
  EXPECT_EQ(m_started,
            (std::vector<QStringList>{{"xdg-open", QUrl::fromLocalFile(Canonical("20240115/web")).toString()},
                                      {"xdg-open", U("http://a.com/首页")}}));
  (void)SaveScreenshot(*viewer, "log-viewer-files", QSize(1200, 300));
}

TEST_F(ViewerTest, TheMailViewerOpensTheMailWithThePathAlone) {
  std::filesystem::create_directories(m_folder.Path() / "20240115" / "mail");
  std::ofstream(m_folder.Path() / "20240115" / "mail" / "m1.eml") << "Subject: x";
  Write({Record(kRecordBackup, 120,
                {{"fi", "pc1/512/0/0/1/1025/10.0.0.2/25/6/m1.eml/\\20240115\\mail"},
                 {"msubject", "报价"},
                 {"mfrom", "a@x"},
                 {"mto", "b@x"}})},
        ".file");
  auto viewer = Open<CMailLogLookDlg>(ProgramFolder());
  EXPECT_EQ(viewer->List()->item(0, mail_row::kSubject + 1)->text(), U("报价"));
  // The path is the only argument: no switches are added here, unlike in the file viewer, which
  // passes -mail for its mail item.
  ExpectEveryColumnOpens(*viewer, m_started, {"Parcelview.exe", Canonical("20240115/mail/m1.eml")});
  // The double clicks leave their last start in the list, which would otherwise come ahead of the
  // two commands checked next.
  m_started.clear();
  viewer->List()->selectRow(0);
  viewer->RunCommand(ID_OPEN_MAIL);
  viewer->RunCommand(ID_OPEN_MAIL_FOLDER);
  EXPECT_EQ(m_started,
            (std::vector<QStringList>{{"Parcelview.exe", Canonical("20240115/mail/m1.eml")},
                                      {"xdg-open", QUrl::fromLocalFile(Canonical("20240115/mail")).toString()}}));
  (void)SaveScreenshot(*viewer, "log-viewer-mails", QSize(1200, 300));
}

}  // namespace
