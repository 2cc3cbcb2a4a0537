// The record viewers' page exports: the text file in the ANSI code page with each viewer's lines, the workbook
// read back from its archive, the failures that name the file, and the print preview that prints what it shows.
#include <QApplication>
#include <QFileDialog>
#include <QPaintEngine>
#include <QPainter>
#include <QPicture>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "common/AnsiCodec.h"
#include "console/controls/ControlId.h"
#include "console/controls/EditListCtrl.h"
#include "console/controls/MessageBox.h"
#include "console/controls/Str.h"
#include "logs/export/PagePrint.h"
#include "logs/records/LogViewerKind.h"
#include "logs/viewers/FileLogLookDlg.h"
#include "logs/viewers/LookLogDlg.h"
#include "logs/viewers/MailLogLookDlg.h"
#include "logs/viewers/WarnLogLookDlg.h"
#include "res/ids/LogExportIds.h"
#include "res/ids/LogViewerIds.h"
#include "tests/logs/StoredLogs.h"
#include "tests/support/BoxLog.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/SaveDialogAnswer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorkbookReader.h"

namespace {

using namespace ids;
using stored::Record;

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Reads in binary mode, so line ends are compared as stored. A file that cannot be opened also
// gives an empty string, so a test that expects an empty file must check separately that it
// exists.
std::string ReadBytes(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Builds the expected box text from the same string resource id, with each %s in it replaced by
// the path.
QString WithPath(uint32_t id, const QString& path) { return Str(id).replace(QStringLiteral("%s"), path); }

// The lowest row with ink in the columns from left to right (both in) between the rows top and bottom, or -1.
int LowestInk(const QImage& image, int left, int right, int top, int bottom) {
  // Scanning upwards makes the first dark pixel the answer. Ink is a grey below 128, so pale
  // smoothed edges do not count; with left beyond right no pixel is looked at and the result is
  // -1.
  for (int y = bottom; y >= top; --y) {
    for (int x = left; x <= right; ++x) {
      if (qGray(image.pixel(x, y)) < 128) return y;
    }
  }
  return -1;
}

// A page painted on no device: the texts each page shows, in the order painted.
class TextRecorder : public QPaintDevice {
 public:
  // Starts with one empty page, so back() is valid before the first NewPage().
  std::vector<QStringList> pages{{}};
  std::vector<std::vector<qreal>> baselines{{}};  // of each text of pages

  // Both lists grow together, so one index means the same page in each. Call it before painting
  // the second and later pages; the first is already there.
  void NewPage() {
    pages.emplace_back();
    baselines.emplace_back();
  }

  QPaintEngine* paintEngine() const override { return &m_engine; }

 protected:
  // Describes a sheet of 1200 by 800 pixels at 96 dpi. width(), height() and the font metrics
  // taken for this device come from here, so the page breaks in the tests depend on these values.
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth:
        return 1200;
      case PdmHeight:
        return 800;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return 96;
      case PdmDepth:
        return 32;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        // Qt divides this metric by its fixed scale, so a ratio of 1 has to be returned as the
        // scale itself.
        return static_cast<int>(devicePixelRatioFScale());
      default:
        return 1000;
    }
  }

 private:
  // Receives what QPainter paints and keeps only the texts; pixmaps and polygons are dropped.
  // begin() has to return true, or the painter would not become active and no text would arrive.
  class Engine : public QPaintEngine {
   public:
    explicit Engine(TextRecorder& device) : m_device(device) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    // Qt passes the position of the text on its baseline, so y is the baseline. Each call adds one
    // entry to both lists, which keeps them parallel within a page.
    void drawTextItem(const QPointF& at, const QTextItem& item) override {
      m_device.pages.back() << item.text();
      m_device.baselines.back().push_back(at.y());
    }
    Type type() const override { return User; }

   private:
    TextRecorder& m_device;
  };
  // Mutable because paintEngine() is const but has to hand out a pointer Qt can paint through. The
  // engine refers back to this recorder and so must not outlive it.
  mutable Engine m_engine{*this};
};

// The usual order is Write, Open, SaveAs: records go into the query folder, a viewer reads them,
// and an export is clicked and answered. The boxes shown on the way collect in m_boxes until it is
// cleared.
class PageExportTest : public ::testing::Test {
 protected:
  // Appends to one fixed day; the extension decides which of the day's files gets the records. A
  // failed ASSERT here leaves only this helper, and the test goes on.
  void Write(const std::vector<LiveRecord>& records, const char* extension = ".data") {
    ASSERT_TRUE(m_folder.Days().Append("20240115", extension, records));
  }
  // Builds the viewer with its own arguments between the null parent and the query, shows it and
  // returns once its reader has ended. Records the viewer should list must be written before this
  // call.
  template <typename Viewer, typename... Args>
  std::unique_ptr<Viewer> Open(Args... args) {
    auto viewer = std::make_unique<Viewer>(nullptr, args..., stored::WholeDay(m_folder.Path()), nullptr);
    // The spy is connected before show(), so an early signal is not lost to it. wait() counts
    // signals from its own start on, so the end must arrive through the event loop, within 20
    // seconds.
    QSignalSpy ended(&viewer->Core(), &CLogViewerCore::readerEnded);
    viewer->show();
    EXPECT_TRUE(ended.wait(20000));
    return viewer;
  }
  // Clicks an export button and answers its save dialog with path, checking what the dialog proposes.
  static void SaveAs(QWidget& viewer, int button, const QString& path, const QString& filter, const QString& proposed) {
    // The answer is prepared before the click, because Done() is checked as soon as mouseClick()
    // returns: the dialog has to open and be answered within the click.
    DialogAnswerer answer;
    AnswerSaveDialog(answer, path, [&](QFileDialog& files) {
      EXPECT_EQ(files.nameFilters(), QStringList{filter});
      // value(0) gives an empty name when the dialog proposes none, which then fails the match
      // instead of reading past the list.
      const QString name = files.selectedFiles().value(0);
      EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(proposed)).match(name).hasMatch())
          << name.toStdString();
    });
    QTest::mouseClick(FindById<QPushButton>(&viewer, button), Qt::LeftButton);
    EXPECT_TRUE(answer.Done());
  }
  QString Target(const char* name) const { return QString::fromStdString(m_target / name); }
  QString ProgramFolder() const { return QString::fromStdString(m_program.Path()); }

  // The logs, the exported files and the program folder are kept apart, so an export cannot land
  // among the logs that a viewer reads.
  stored::QueryFolder m_folder;
  TempFolder m_target;
  TempFolder m_program;  // the console's program folder, for the viewers of backed-up items
  BoxLog m_boxes;
};

// Opens four viewers on one query folder and compares each text file byte for byte with its
// expected lines.
TEST_F(PageExportTest, EachViewerWritesItsLinesInTheAnsiCodePage) {
  Write({Record(kRecordWeb, 10, {{"tp", stored::kTp}, {"webhost", "a.com"}, {"url", "/首页"}})});
  Write({Record(kRecordBackup, 120,
                {{"fi", "pc1/512/0/0/1/1025/10.0.0.2/25/6/报价.eml/\\20240115\\mail"},
                 {"msubject", "报价"},
                 {"mfrom", "a@x"},
                 {"mto", "b@x"}})},
        ".file");
  Write({Record(kRecordAlarm, 205, {{"winfo", "IP 改了"}})}, ".warn");
  auto records = Open<CLookLogDlg>(false);
  auto files = Open<CFileLogLookDlg>(ProgramFolder());
  auto mails = Open<CMailLogLookDlg>(ProgramFolder());
  auto alarms = Open<CWarnLogLookDlg>();
  struct Case {
    CLogViewerDlg* viewer;
    const char* filter;
    const char16_t* text;
  };
  // The blank before some line ends belongs to the format, as in "tcp \r\n" for files and mails
  // against "tcp\r\n" for records. The labels differ too: the mail viewer writes MAC帐号 where the
  // others write 帐号. Do not trim or unify these texts.
  const Case cases[] = {
      {records.get(), "日志文件 (*.txt)",
       u"序号:0\r\n内部IP:192.168.1.20\r\n机器名:pc1\r\nMAC地址:00:1A:2B:3C:4D:5E\r\n帐号:\r\n"
       u"源IP:10.0.0.1\r\n目的IP:10.0.0.2\r\n服务类型:浏览网页\r\n监控内容:\r\n接收方:a.com\r\n"
       u"发送方:10.0.0.1\r\n标题:/首页\r\n操作类型:备份|放行\r\n协议类型:tcp\r\n时间:2024-01-15 12:00:00\r\n"
       u"源端口:1025\r\n目的端口:80\r\n源MAC地址:00:11:22:33:44:55\r\n目的MAC地址:66:77:88:99:AA:BB\r\n备注:\r\n"},
      {files.get(), "文件日志转文本 (*.txt)",
       u"序号:0\r\n内部IP:192.168.1.20\r\n机器名:pc1\r\nMAC地址:00:1A:2B:3C:4D:5E\r\n帐号:\r\n"
       u"目的IP:10.0.0.2\r\n服务类型:SMTP 发邮件\r\n文件名:报价.eml\r\n文件大小:512\r\n标题: \r\n"
       u"操作类型:备份|放行 \r\n协议类型:tcp \r\n时间:2024-01-15 12:00:00\r\n源端口:1025\r\n目的端口:25 \r\n"
       u"备注:\\20240115\\mail \r\n"},
      {mails.get(), "文件日志转文本 (*.txt)",
       u"序号:0\r\n内部IP:192.168.1.20\r\n机器名:pc1\r\nMAC地址:00:1A:2B:3C:4D:5E\r\nMAC帐号:\r\n"
       u"目的IP:10.0.0.2\r\n服务类型:SMTP 发邮件\r\n文件名:报价.eml\r\n文件大小:512\r\n标题:报价 \r\n"
       u"发件人:a@x \r\n收件人:b@x \r\n抄送: \r\n暗送: \r\n操作类型:备份|放行 \r\n协议类型:tcp \r\n"
       u"时间:2024-01-15 12:00:00\r\n源端口:1025\r\n目的端口:25 \r\n备注:\\20240115\\mail \r\n"},
      {alarms.get(), "日志文件 (*.txt)",
       u"序号:0\r\n内部IP:192.168.1.20\r\nMAC地址:00:1A:2B:3C:4D:5E\r\n帐号:\r\n服务类型:报警:修改IP\r\n"
       u"时间:2024-01-15 12:00:00\r\n操作类型:备份|放行\r\n报警信息:IP 改了\r\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each viewer gets a file of its own, page0.txt to page3.txt; page0.txt is read once more
    // after the loop.
    const QString path = Target(("page" + std::to_string(n++) + ".txt").c_str());
    SaveAs(*c.viewer, IDC_LOG_SAVE_TEXT, path, U(c.filter), QStringLiteral(".*/\\d{14}log\\.txt"));
    EXPECT_EQ(ReadBytes(path), ToAnsi(c.text)) << GetControlId(c.viewer);
    EXPECT_EQ(m_boxes.Texts().value(0), WithPath(IDS_TEXT_SAVED, path));
    // Without this the next round's value(0) would still be the box of this viewer.
    m_boxes.Clear();
  }
  // CP936 without a byte-order mark: "序号" is D0F2 BAC5.
  EXPECT_EQ(ReadBytes(Target("page0.txt")).substr(0, 4), "\xD0\xF2\xBA\xC5");
}

TEST_F(PageExportTest, AnEmptyPageGivesAnEmptyFileAndASortedPageItsOrder) {
  // Opened before a record is written, so its page is empty.
  auto empty = Open<CWarnLogLookDlg>();
  const QString none = Target("none.txt");
  SaveAs(*empty, IDC_LOG_SAVE_TEXT, none, U("日志文件 (*.txt)"), QStringLiteral(".*log\\.txt"));
  // Checked apart from the contents, since ReadBytes() gives "" for a missing file as well.
  EXPECT_TRUE(QFileInfo::exists(none));
  EXPECT_EQ(ReadBytes(none), "");
  EXPECT_EQ(m_boxes.Texts(), QStringList{WithPath(IDS_TEXT_SAVED, none)});

  Write({Record(kRecordAlarm, 205, {{"winfo", "b"}}), Record(kRecordAlarm, 205, {{"winfo", "c"}}),
         Record(kRecordAlarm, 205, {{"winfo", "a"}})},
        ".warn");
  auto alarms = Open<CWarnLogLookDlg>();
  // List column 0 holds the serial, so a field of the row stands one column further right. This
  // single click has to sort ascending.
  alarms->OnColumnClick(alarm_row::kInfo + 1);
  const QString sorted = Target("sorted.txt");
  SaveAs(*alarms, IDC_LOG_SAVE_TEXT, sorted, U("日志文件 (*.txt)"), QStringLiteral(".*log\\.txt"));
  const std::u16string text = FromAnsi(ReadBytes(sorted));
  const size_t a = text.find(u"报警信息:a\r\n"), b = text.find(u"报警信息:b\r\n"), c = text.find(u"报警信息:c\r\n");
  // Checking c alone is enough: npos is the largest size_t, so a < b < c with c found means that a
  // and b were found too.
  ASSERT_NE(c, std::u16string::npos);
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  // The serial stays with its row when the page is sorted. The record "a" was written third and
  // has serial 2, so the sorted file begins with 序号:2.
  EXPECT_EQ(text.find(u"序号:2\r\n"), 0u);
}

// Runs both exports against a path whose folder does not exist and expects a single box that names
// the file.
TEST_F(PageExportTest, AFileThatCannotBeWrittenIsNamedAndNothingIsReportedDone) {
  Write({Record(kRecordAlarm, 205, {{"winfo", "x"}})}, ".warn");
  auto alarms = Open<CWarnLogLookDlg>();
  struct Case {
    int button;
    QString path;
    const char* filter;
  };
  // Target() only puts the path together. The folder "missing" is not created, which is what makes
  // the writing fail.
  const Case cases[] = {
      {IDC_LOG_SAVE_TEXT, Target("missing/page.txt"), "日志文件 (*.txt)"},
      {IDC_LOG_SAVE_EXCEL, Target("missing/page.xlsx"), "日志excel (*.xlsx)"},
  };
  for (const Case& c : cases) {
    m_boxes.Clear();
    SaveAs(*alarms, c.button, c.path, U(c.filter), QStringLiteral(".*"));
    // Comparing the whole list also proves that no success box follows the failure.
    EXPECT_EQ(m_boxes.Texts(), QStringList{WithPath(IDS_EXPORT_WRITE_FAILED, c.path)});
  }
  // A failed export must not create the folder on its own.
  EXPECT_FALSE(QFileInfo::exists(Target("missing")));
}

TEST_F(PageExportTest, TheWorkbookHoldsTheHeadingsAndEveryColumnFromRowTwo) {
  // The chat query's viewer hides the title column (1 pixel wide): it is exported like the others.
  Write({Record(kRecordWeb, 10, {{"tp", stored::kTp}, {"webhost", "a.com"}, {"url", "/首页"}}),
         Record(kRecordWeb, 10, {{"tp", stored::kTp}, {"webhost", "b.com"}, {"url", "/x&<y>"}})});
  auto viewer = Open<CLookLogDlg>(true);
  // Guards the premise of the test: with a wider title column the check of L2 below would say
  // nothing about hidden columns.
  ASSERT_EQ(viewer->List()->columnWidth(record_row::kTitle + 1), 1);
  const QString path = Target("page.xlsx");
  // The folder becomes part of a pattern, so characters such as a dot in its name have to be
  // escaped to stand for themselves.
  const QString folder = QRegularExpression::escape(QString::fromStdString(m_folder.Path().string()));
  SaveAs(*viewer, IDC_LOG_SAVE_EXCEL, path, U("日志excel (*.xlsx)"), folder + QStringLiteral("/\\d{14}log\\.xlsx"));
  EXPECT_EQ(m_boxes.Texts(), QStringList{WithPath(IDS_EXCEL_SAVED, path)});

  EXPECT_EQ(WorkbookSheetNames(path.toStdString()), std::vector<std::string>{"第1页"});
  // The cells are keyed by name. at() throws for a cell that is not there and so fails the test;
  // cells that should be absent are checked with count().
  const std::map<std::string, std::string> cells = WorkbookCells(path.toStdString());
  EXPECT_EQ(cells.at("A1"), "序号");
  EXPECT_EQ(cells.at("B1"), "IP");
  // T is the twentieth column, the last one of the record viewer. Serials count from 0 below the
  // heading row, so serial 0 stands in row 2 and serial 1 in row 3.
  EXPECT_EQ(cells.at("T1"), "备注");
  EXPECT_EQ(cells.at("A2"), "0");
  EXPECT_EQ(cells.at("A3"), "1");
  EXPECT_EQ(cells.at("L2"), "/首页");
  // The characters &, < and > have a meaning in the workbook's XML and must come back as they
  // were.
  EXPECT_EQ(cells.at("L3"), "/x&<y>");
  // Every cell is text, also the numbers; empty texts leave their cells out.
  EXPECT_EQ(cells.at("Q2"), "80");
  EXPECT_EQ(cells.count("I2"), 0u);
  EXPECT_EQ(cells.count("A4"), 0u);
}

// Lays out a plain model without a viewer, paints its pages on the recorder and compares the first
// texts of the first two pages.
TEST_F(PageExportTest, APrintedPageRepeatsTheHeadingsAboveItsRows) {
  // 45 rows are meant to be too many for one page 800 pixels high; the assertion on layout.pages
  // below confirms it.
  QStandardItemModel page(45, 3);
  page.setHorizontalHeaderLabels({U("序号"), U("IP"), U("备注")});
  for (int row = 0; row < page.rowCount(); ++row) {
    page.setItem(row, 0, new QStandardItem(QString::number(row)));
    page.setItem(row, 1, new QStandardItem(QStringLiteral("10.0.0.%1").arg(row)));
    page.setItem(row, 2, new QStandardItem(QStringLiteral("hidden")));
  }
  TextRecorder device;
  QPainter painter(&device);
  const QRectF area(0, 0, device.width(), device.height());
  const int widths[] = {50, 100, 1};
  const PrintLayout layout = LayOutPrint(page, widths, area, painter.font(), &device);
  // Fatal on purpose, since firstRows[1] and pages[1] are read below and need a second page.
  ASSERT_GE(layout.pages, 2);
  for (int index = 0; index < layout.pages; ++index) {
    // The recorder already has its first page, so only later pages are added.
    if (index > 0) device.NewPage();
    PaintPrintPage(painter, layout, index);
  }
  painter.end();
  // The first row of the second page equals the number of rows on the first. If 30 rows fitted,
  // page two would have to start with the headings and then 30 and 10.0.0.30.
  const int perPage = layout.firstRows[1];
  // The first cell follows directly after two headings, so the heading of the 1-pixel column is
  // left out as well.
  EXPECT_EQ(device.pages[0].mid(0, 4), (QStringList{U("序号"), U("IP"), QStringLiteral("0"), "10.0.0.0"}));
  EXPECT_EQ(device.pages[1].mid(0, 4),
            (QStringList{U("序号"), U("IP"), QString::number(perPage), QStringLiteral("10.0.0.%1").arg(perPage)}));
  EXPECT_EQ(device.pages.back().back(), "10.0.0.44");
  // The 1-pixel column has no room for a text.
  for (const QStringList& texts : device.pages) EXPECT_FALSE(texts.contains(QStringLiteral("hidden")));
}

// Prints cells that have to wrap, then checks three things: the lines fit their columns, together
// they give the whole text, and each line of a row uses a single baseline.
TEST_F(PageExportTest, APrintedPageShowsEveryTextWholeAndEachLineOnOneBaseline) {
  // The record viewer's twenty columns at their list widths, with the longest texts of their kinds.
  const int widths[] = {50, 60, 60, 50, 80, 70, 70, 70, 150, 50, 50, 100, 50, 50, 100, 70, 70, 70, 70, 300};
  // The list widths add up to 1640 pixels while the device is 1200 wide, so the layout has to fit
  // the columns to the page instead of taking them over.
  QStandardItemModel page(3, static_cast<int>(std::size(widths)));
  QStringList headings;
  for (int column = 0; column < page.columnCount(); ++column) headings << U("目的MAC地址") + QString::number(column);
  page.setHorizontalHeaderLabels(headings);
  const QStringList texts = {"1",
                             "192.168.100.200",
                             U("财务部-电脑"),
                             "00:1A:2B:3C:4D:5E",
                             "account1",
                             "255.255.255.255",
                             "10.0.0.2",
                             U("网页浏览"),
                             "http://www.example.com/a/very/long/address/index.html?q=1",
                             "b@x",
                             "a@x",
                             U("报价单"),
                             U("阻断"),
                             "tcp",
                             "2026-12-12 08:00:00",
                             "1025",
                             "80",
                             "66:77:88:99:AA:BB",
                             "00:11:22:33:44:55",
                             U("备注 ") + QString(60, u'x')};
  for (int row = 0; row < page.rowCount(); ++row)
    for (int column = 0; column < page.columnCount(); ++column)
      page.setItem(row, column, new QStandardItem(texts[column]));
  TextRecorder device;
  QPainter painter(&device);
  const QRectF area(0, 0, device.width(), device.height());
  const PrintLayout layout = LayOutPrint(page, widths, area, painter.font(), &device);
  ASSERT_EQ(layout.pages, 1);
  // The half pixel, here and in the check of the lines, allows for rounding.
  EXPECT_LE(layout.edges.back(), area.right() + 0.5);
  PaintPrintPage(painter, layout, 0);
  painter.end();
  const QString printed = device.pages[0].join(QString());
  // Measured with the font the layout settled on and for the same device; the painter's font or
  // another device could give other widths.
  const QFontMetricsF metrics(layout.font, &device);
  for (int column = 0; column < page.columnCount(); ++column) {
    // Every line of a cell fits its column, and the lines make the whole text.
    const QStringList& lines = layout.rows[0][static_cast<size_t>(column)];
    // edges has one entry more than there are columns. Edges at 100 and 160 with a padding of 3
    // would leave 60 - 6 = 54 pixels for the text.
    const qreal room = layout.edges[column + 1] - layout.edges[column] - 2 * layout.padding;
    for (const QString& line : lines) EXPECT_LE(metrics.horizontalAdvance(line), room + 0.5) << column;
    // Blanks are removed on both sides, so a blank dropped where a line breaks does not count as
    // lost text.
    EXPECT_EQ(lines.join(QString()).remove(u' '), QString(texts[column]).remove(u' ')) << column;
    for (const QString& line : lines) EXPECT_TRUE(printed.contains(line)) << line.toStdString();
  }
  // The texts of one line stand on one baseline, Chinese or not: the baselines of a page are the lines' own.
  std::vector<qreal> baselines = device.baselines[0];
  // unique() only drops equal neighbours, so the baselines must be sorted first. Values closer
  // than 0.01 count as one.
  std::sort(baselines.begin(), baselines.end());
  baselines.erase(
      std::unique(baselines.begin(), baselines.end(), [](qreal a, qreal b) { return std::abs(a - b) < 0.01; }),
      baselines.end());
  // A row is as high as its tallest cell: cells of 1, 3 and 2 lines make a row of 3 lines. An
  // empty row still counts as one.
  auto linesOf = [](const std::vector<QStringList>& cells) {
    qsizetype lines = 1;
    for (const QStringList& cell : cells) lines = std::max(lines, cell.size());
    return lines;
  };
  // Headings of 2 lines and three rows of 4 lines would give 2 + 12 = 14 baselines. If Latin and
  // Chinese parts of a line stood at different heights, more would be found.
  qsizetype expected = linesOf(layout.headings);
  for (const std::vector<QStringList>& row : layout.rows) expected += linesOf(row);
  EXPECT_EQ(static_cast<qsizetype>(baselines.size()), expected);
}

// Paints real glyphs and compares how far down a Latin and a Chinese character of the same cell
// reach, once painted directly and once through a recorded picture.
TEST_F(PageExportTest, TheLatinAndChineseOfACellStandOnOneBaselineInThePrintAndItsPreview) {
  // Each text with a Latin character without descender and a Chinese one, as heading and as cell.
  struct Cell {
    const char* text;
    // Both are positions in the text. In "MAC地址" 0 is M and 3 is 地; in "源IP" 2 is P and 0 is 源.
    int latin;
    int chinese;
  };
  const Cell cells[] = {{"MAC地址", 0, 3}, {"源IP", 2, 0}, {"3小时:05分钟:56秒", 0, 1}};
  QStandardItemModel page(1, static_cast<int>(std::size(cells)));
  for (int column = 0; column < page.columnCount(); ++column) {
    page.setHorizontalHeaderItem(column, new QStandardItem(U(cells[column].text)));
    page.setItem(0, column, new QStandardItem(U(cells[column].text)));
  }
  const int widths[] = {100, 100, 100};
  // Large enough to tell a shift from the shape of a glyph: the tolerance of 0.15 is 9 pixels,
  // while a fifth of the font would be 12.
  const int pixels = 60;
  for (const bool preview : {false, true}) {
    // The print paints the page on its device; the preview records it as a picture and replays that.
    QImage image(1200, 300, QImage::Format_RGB32);
    // A new QImage has undefined contents, and LowestInk() would take leftover dark pixels for
    // ink.
    image.fill(Qt::white);
    QPicture picture;
    QPaintDevice* device = preview ? static_cast<QPaintDevice*>(&picture) : &image;
    QPainter painter(device);
    QFont font = painter.font();
    // A size in pixels keeps the glyphs equal on both devices, whose resolutions may differ.
    font.setPixelSize(pixels);
    const PrintLayout layout = LayOutPrint(page, widths, QRectF(image.rect()), font, device);
    // Keeps the sampled columns inside the image, where pixel() is valid.
    ASSERT_LE(layout.edges.back(), image.width());
    PaintPrintPage(painter, layout, 0);
    painter.end();
    // The picture is complete only after painter.end(). The temporary painter ends with this
    // statement, so the image can be read afterwards.
    if (preview) QPainter(&image).drawPicture(0, 0, picture);

    // Heading and cells are taken as one line each, so row 0 covers 0 to height and row 1 height
    // to twice that.
    const qreal height = PrintRowHeight(layout, 1);
    for (int row = 0; row < 2; ++row) {
      QFont rowFont = layout.font;
      // Headings are measured in bold; with the regular widths the strips below would slide off
      // their characters.
      rowFont.setBold(row == 0);
      const QFontMetricsF metrics(rowFont, device);
      for (int column = 0; column < page.columnCount(); ++column) {
        const Cell& cell = cells[column];
        const QString text = U(cell.text);
        // Finds the strip of one character: the cell's left edge, the padding and the width of the
        // text before it. For 地 in "MAC地址" that is the width of "MAC". One pixel less at each side
        // and two at top and bottom keep out neighbouring ink and the row's border.
        auto bottomOf = [&](int at) {
          const qreal left = layout.edges[column] + layout.padding + metrics.horizontalAdvance(text.left(at));
          const qreal right = left + metrics.horizontalAdvance(text[at]);
          return LowestInk(image, static_cast<int>(std::ceil(left)) + 1, static_cast<int>(std::floor(right)) - 1,
                           static_cast<int>(row * height) + 2, static_cast<int>((row + 1) * height) - 2);
        };
        // A Chinese character reaches a little below the line by its design, not by a fifth of the font.
        EXPECT_NEAR(bottomOf(cell.chinese), bottomOf(cell.latin), 0.15 * pixels)
            << cell.text << (preview ? " in the preview" : " in the print") << (row == 0 ? ", heading" : "");
      }
    }
  }
}

// Both buttons open a preview dialog. While it is open the list grows, and neither the preview nor
// the PDF printed from it may change.
TEST_F(PageExportTest, PreviewAndPrintShowThePageAsItWasWhenTheyOpened) {
  for (int i = 0; i < 3; ++i) Write({Record(kRecordAlarm, 205, {{"winfo", "x"}})}, ".warn");
  auto alarms = Open<CWarnLogLookDlg>();
  for (const int button : {IDC_LOG_PREVIEW, IDC_LOG_PRINT}) {
    const QString pdf = Target(button == IDC_LOG_PREVIEW ? "preview.pdf" : "print.pdf");
    int shown = 0;
    DialogAnswerer answer;
    answer.OnDialog<QPrintPreviewDialog>()
        .Then([&](QWidget& window) {
          auto* preview = window.findChild<QPrintPreviewWidget*>();
          ASSERT_NE(preview, nullptr);
          // Taken before rows are added, as the measure for the refreshed preview and for the PDF.
          shown = preview->pageCount();
          // It opens over the screen, also where no window manager maximises it (its unmaximised place), a page as
          // wide as its view.
          EXPECT_EQ(window.normalGeometry(), window.screen()->availableGeometry());
          EXPECT_EQ(preview->zoomMode(), QPrintPreviewWidget::FitToWidth);
          EXPECT_GT(preview->zoomFactor(), 0.3);
          // Rows that reach the list while the preview is open join neither the preview nor the print.
          CEditListCtrl& list = *alarms->List();
          // 500 more rows would need further pages, so a preview that read the live list would
          // show in the page count.
          for (int row = 0; row < 500; ++row) {
            list.insertRow(list.rowCount());
            list.setItem(list.rowCount() - 1, 0, new QTableWidgetItem(QStringLiteral("late")));
          }
          // Makes the preview paint again. Without it the page count would still be that of the
          // first painting and prove nothing.
          preview->updatePreview();
          EXPECT_EQ(preview->pageCount(), shown);
          // The output goes to a file, which must be set before print(), as that paints on this
          // printer at once.
          QPrinter* printer = static_cast<QPrintPreviewDialog&>(window).printer();
          printer->setOutputFormat(QPrinter::PdfFormat);
          printer->setOutputFileName(pdf);
          preview->print();
        })
        .Cancel();
    QTest::mouseClick(FindById<QPushButton>(alarms.get(), button), Qt::LeftButton);
    EXPECT_TRUE(answer.Done());
    EXPECT_EQ(shown, 1);
    const std::string printed = ReadBytes(pdf);
    // The PDF's page tree has the type /Pages, so the character after /Page must not be an s. One
    // match is left for each page object.
    const QRegularExpression pageObject(QStringLiteral("/Type\\s*/Page[^s]"));
    EXPECT_EQ(QString::fromLatin1(printed).count(pageObject), shown) << button;
    // Removes the added rows, so the second button starts from the three stored alarms again.
    alarms->List()->setRowCount(3);
  }
}

}  // namespace
