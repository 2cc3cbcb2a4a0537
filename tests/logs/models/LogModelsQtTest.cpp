// The viewers below their windows: the core's paging, counter and hand-over of the reader's rows to the page,
// the sorting of cells, and what the open commands open.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

#include "logs/models/LogOpenActions.h"
#include "logs/models/LogPageSort.h"
#include "logs/models/LogViewerCore.h"
#include "logs/records/LogViewerKind.h"
#include "tests/logs/StoredLogs.h"

namespace {

using stored::Record;

// The page as a list of (key, serial).
class FakePage : public ILogPage {
 public:
  // Rows in the order they were appended. Repeated keys are kept, so a row listed twice remains
  // visible to the tests.
  std::vector<std::pair<int32_t, int>> rows;
  void ClearPage() override { rows.clear(); }
  void AppendRow(int32_t key, int serial, const LogRow& row) override {
    // The core is opened as a record viewer, so each row has to bring that viewer's full set of
    // fields.
    EXPECT_EQ(row.Size(), record_row::kCount);
    rows.emplace_back(key, serial);
  }
  std::vector<int32_t> Keys() const {
    std::vector<int32_t> keys;
    for (const auto& [key, serial] : rows) keys.push_back(key);
    return keys;
  }
};

// The end is not included: Range(0, 500) gives 0 to 499. With end at or below first the list is
// empty.
std::vector<int32_t> Range(int32_t first, int32_t end) {
  std::vector<int32_t> keys;
  for (int32_t key = first; key < end; ++key) keys.push_back(key);
  return keys;
}

// Runs the core without a window on a FakePage. Open() writes the day and creates the core, but
// reading begins only with Start(), so a test can attach its spies in between.
class ViewerCore : public ::testing::Test {
 protected:
  // A day of count web records, all matching.
  void Open(int count) {
    // Packs the record once and repeats its bytes, so thousands of records need a single write.
    // They are identical and differ only in the key they get when read.
    const std::string packed = m_folder.Days().Pack(Record(kRecordWeb, 10, {{"tp", stored::kTp}}));
    std::string day;
    for (int i = 0; i < count; ++i) day += packed;
    ASSERT_TRUE(m_folder.Days().AppendBytes("20240115", ".data", day));
    m_core = std::make_unique<CLogViewerCore>(stored::WholeDay(m_folder.Path()), kRecordViewer, m_page);
  }
  void ReadAll() {
    // Connected before Start(), so the end of a short read is not missed.
    QSignalSpy ended(m_core.get(), &CLogViewerCore::readerEnded);
    m_core->Start();
    ASSERT_TRUE(ended.wait(20000));
  }

  stored::QueryFolder m_folder;
  FakePage m_page;
  // Declared last and so destroyed first, while the page and the folder it was given still exist.
  std::unique_ptr<CLogViewerCore> m_core;
};

// A page holds 500 rows. A full page already opens the next one, so 500 rows count as two pages.
TEST_F(ViewerCore, FiveHundredRowsMakeAnEmptySecondPage) {
  Open(500);
  // The counter stays empty until reading starts.
  EXPECT_EQ(m_core->CounterText(), "");
  QSignalSpy counter(m_core.get(), &CLogViewerCore::counterChanged);
  ReadAll();
  EXPECT_EQ(m_core->CounterText(), QString::fromUtf8("页:2,日志:500"));
  ASSERT_FALSE(counter.isEmpty());
  EXPECT_EQ(counter.last().at(0).toString(), m_core->CounterText());
  // The first page fills while the reader runs, without a call to ShowPage().
  EXPECT_EQ(m_page.Keys(), Range(0, 500));
  EXPECT_EQ(m_page.rows.back().second, 499);

  // The empty second page is a real page: it is shown, and showing it clears the rows of the
  // first.
  EXPECT_TRUE(m_core->ShowPage(2));
  EXPECT_TRUE(m_page.rows.empty());
  EXPECT_EQ(m_core->ShownPage(), 2);
}

// 1200 rows make pages of 500, 500 and 200. The serial runs on over the pages, so page 3 starts at
// 1000.
TEST_F(ViewerCore, PagesListTheirKeysAndRefuseWhatIsNoPage) {
  Open(1200);
  ReadAll();
  QSignalSpy shown(m_core.get(), &CLogViewerCore::pageShown);
  EXPECT_TRUE(m_core->ShowPage(3));
  EXPECT_EQ(m_page.Keys(), Range(1000, 1200));
  EXPECT_EQ(m_page.rows.front().second, 1000);
  EXPECT_EQ(m_page.rows.back().second, 1199);
  // Pages run from 1 to 3 here. The last value, 3, is refused because that page is already shown;
  // a refusal leaves the listed rows as they are.
  for (int page : {0, -1, 4, 3}) EXPECT_FALSE(m_core->ShowPage(page)) << page;
  EXPECT_EQ(m_page.rows.size(), 200u);

  m_core->PreviousPage();
  EXPECT_EQ(m_core->ShownPage(), 2);
  m_core->FirstPage();
  EXPECT_EQ(m_page.Keys(), Range(0, 500));
  m_core->LastPageCommand();
  EXPECT_EQ(m_core->ShownPage(), 3);
  // The number at the start of the text counts and the rest is ignored. "none" has no number and
  // leaves page 2 in place.
  m_core->GoToPage(" 2 pages");
  EXPECT_EQ(m_core->ShownPage(), 2);
  m_core->GoToPage("none");
  m_core->NextPage();
  // Already on the last page, so this call changes nothing and sends no signal.
  m_core->NextPage();
  EXPECT_EQ(m_core->ShownPage(), 3);
  // The six changes are ShowPage(3), then back to 2, first, last, the typed 2 and the first
  // NextPage(). The refused calls add none.
  ASSERT_EQ(shown.size(), 6);
  EXPECT_EQ(shown.last().at(0).toInt(), 3);
}

// Switches pages while rows are still arriving. A row could then be listed by the page change and
// again when it is handed over, which the size of the set would reveal.
TEST_F(ViewerCore, APageListsEachRowOnceWhilePagesChangeDuringTheRead) {
  Open(3000);
  QSignalSpy ended(m_core.get(), &CLogViewerCore::readerEnded);
  m_core->Start();
  int page = 1;
  while (ended.isEmpty()) {
    QCoreApplication::processEvents();
    // Goes round 2, 3, 1. Early in the read a page may not exist yet; ShowPage() then refuses, and
    // its result is ignored.
    page = page % 3 + 1;
    m_core->ShowPage(page);
  }
  // What the page lists equals a fresh listing of it.
  const std::vector<int32_t> listed = m_page.Keys();
  EXPECT_EQ(std::set<int32_t>(listed.begin(), listed.end()).size(), listed.size());
  const int shown = m_core->ShownPage();
  // 3000 rows fill all three pages, so page 2, for example, must list 500 to 999 in order.
  EXPECT_EQ(listed, Range((shown - 1) * 500, shown * 500));
}

// The flag is 1 from the start, so the first call pauses, even before Start().
TEST_F(ViewerCore, PauseTogglesTheReadingFlag) {
  Open(1);
  m_core->PauseResume();
  EXPECT_EQ(m_core->Filter().ReadingFlag(), 0);
  m_core->PauseResume();
  EXPECT_EQ(m_core->Filter().ReadingFlag(), 1);
}

TEST(LogPageSort, NumbersFromTheStartOfTheTextAndTextIgnoringCase) {
  struct Case {
    const char* a;
    const char* b;
    bool numeric;
    int order;
  };
  // The order must be exactly -1, 0 or 1. As numbers 80 comes before 443, as text after it, since
  // 8 is above 4. " 12abc" reads as 12 and "x" as 0, and 9999999999, beyond 32 bits, must still
  // rank above 1.
  const Case cases[] = {
      {"80", "443", true, -1},
      {"443", "8080", true, -1},
      {"8080", "80", true, 1},
      {"-5", "3", true, -1},
      {" 12abc", "12", true, 0},
      {"x", "0", true, 0},
      {"9999999999", "1", true, 1},
      {"80", "443", false, 1},
      {"abc", "ABD", false, -1},
      {"QQ", "qq", false, 0},
      {"2024-01-15 09:00:00", "2024-01-15 10:00:00", false, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CompareLogCells(QString::fromUtf8(c.a), QString::fromUtf8(c.b), c.numeric), c.order) << c.a << " " << c.b;
}

TEST(LogOpenActions, PageAddressesOpenOnlyAsWebAddresses) {
  struct Case {
    const char* text;
    bool needSlash;
    const char* address;  // null: nothing opens
  };
  const Case cases[] = {
      {"a.com/x", true, "http://a.com/x"},
      {"HTTP://A.com/X", true, "HTTP://A.com/X"},
      {"https://a.com/x", true, "https://a.com/x"},
      {"  a.com/x ", true, "http://a.com/x"},
      {"a.com", true, nullptr},
      {"a.com", false, "http://a.com"},
      {"abc/x", true, nullptr},
      {"", false, nullptr},
      {"c:/x.exe?http://", true, "http://c:/x.exe?http://"},
      {"a.com/新闻 1", true, "http://a.com/%E6%96%B0%E9%97%BB%201"},
      {"ftp://a.com/x", true, "http://ftp://a.com/x"},  // an http address all the same
  };
  for (const Case& c : cases) {
    const std::optional<QString> address = WebPageAddress(QString::fromUtf8(c.text), c.needSlash);
    EXPECT_EQ(address.has_value(), c.address != nullptr) << c.text;
    // Compares the address only if both sides have one; a mismatch was already reported above.
    if (address && c.address) {
      EXPECT_EQ(*address, QString::fromUtf8(c.address)) << c.text;
    }
  }
}

TEST(LogOpenActions, BackedUpPathsStayInsideTheQueryFolder) {
  stored::QueryFolder folder;
  const QString root = QString::fromStdString(folder.Path().string());
  ASSERT_TRUE(QDir(root).mkpath("20240115/web"));
  // Opening for writing creates the empty file; the temporary QFile closes it at the end of the
  // statement.
  QFile(root + "/20240115/web/page.htm").open(QIODevice::WriteOnly);
  // A link inside the day's folder that leads out of it, so comparing the path as text would not
  // be enough.
  ASSERT_TRUE(QFile::link("/etc", root + "/20240115/out"));
  struct Case {
    const char* relative;
    const char* inside;  // null: refused
  };
  // Backslashes and slashes both separate. An empty path gives the query folder itself. From
  // /20240115/web two steps up reach the query folder and the third leaves it, so that path is
  // refused, as are the one through the link and the one to a missing file.
  const Case cases[] = {
      {"\\20240115\\web/page.htm", "/20240115/web/page.htm"},
      {"\\20240115\\web", "/20240115/web"},
      {"", ""},
      {"\\..\\..\\x", nullptr},
      {"/20240115/web/../../..", nullptr},
      {"\\20240115\\out\\hostname", nullptr},
      {"\\20240115\\missing.htm", nullptr},
  };
  // The results have their links resolved, so the root must be resolved too, in case the temporary
  // folder is itself reached through a link.
  const QString canonical = QFileInfo(root).canonicalFilePath();
  for (const Case& c : cases) {
    const std::optional<QString> path = PathInsideFolder(root, QString::fromUtf8(c.relative));
    EXPECT_EQ(path.has_value(), c.inside != nullptr) << c.relative;
    if (path && c.inside) {
      EXPECT_EQ(*path, canonical + QString::fromUtf8(c.inside)) << c.relative;
    }
  }
}

// An empty relative path stands for the query folder in PathInsideFolder(), so a row without a
// file name has to be turned away before that.
TEST(LogOpenActions, ARowWithoutAFileNameNamesNoItemNotTheQueryFolder) {
  stored::QueryFolder folder;
  const QString root = QString::fromStdString(folder.Path().string());
  ASSERT_TRUE(QDir(root).mkpath("20240115/web"));
  QFile(root + "/20240115/web/page.htm").open(QIODevice::WriteOnly);
  const QString canonical = QFileInfo(root).canonicalFilePath();
  struct Case {
    const char* itemFolder;
    const char* fileName;
    bool folderOnly;
    const char* path;  // below the query folder; null: none (box 353)
  };
  // folderOnly gives the folder of the item instead of the file, but still needs a file name. A
  // name of one blank counts as none.
  const Case cases[] = {
      {"\\20240115\\web", "page.htm", false, "/20240115/web/page.htm"},
      {"\\20240115\\web", "page.htm", true, "/20240115/web"},
      {"\\20240115\\web", "", false, nullptr},
      {"\\20240115\\web", "", true, nullptr},
      {"", "", false, nullptr},
      {"", "", true, nullptr},
      {"", " ", true, nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<QString> path = BackupItemPath(root, c.itemFolder, c.fileName, c.folderOnly);
    EXPECT_EQ(path, c.path ? std::optional<QString>(canonical + c.path) : std::nullopt)
        << c.itemFolder << "|" << c.fileName << "|" << c.folderOnly;
  }
}

TEST(LogOpenActions, TheBackedUpItemViewerGetsItsOptionsByService) {
  struct Case {
    int32_t service;
    bool compressed;
    int32_t pageMode;
    QStringList arguments;  // empty: the desktop opens the file
  };
  // Service 10 gets -gzip or -nozip by compressed, -nomal for page mode 1 or -chuck for 2, and the
  // title last. 60 and 70 share -mail, 20 gets -post, and neither passes the title. The spellings
  // are compared exactly, so keep them as they are.
  const Case cases[] = {
      {10, true, 1, {"/q/p.htm", "-html", "-gzip", "-nomal", "新闻 首页"}},
      {10, false, 2, {"/q/p.htm", "-html", "-nozip", "-chuck", "新闻 首页"}},
      {60, false, 0, {"/q/p.htm", "-mail"}},
      {70, false, 0, {"/q/p.htm", "-mail"}},
      {20, false, 0, {"/q/p.htm", "-post"}},
      {180, false, 0, {}},
  };
  for (const Case& c : cases) {
    const BackupOpen open =
        PlanBackupOpen("/q/p.htm", c.service, c.compressed, c.pageMode, QString::fromUtf8("新闻 首页"));
    EXPECT_EQ(open.withViewer, !c.arguments.isEmpty()) << c.service;
    EXPECT_EQ(open.arguments, c.arguments) << c.service;
    // The path is set for the desktop as well, where the arguments are empty.
    EXPECT_EQ(open.path, "/q/p.htm");
  }
}

}  // namespace
