// The process runner of the log transfer program: a missing program gives its box and starts nothing; a started
// transfer runs on after the window that started it has gone and reports its end; an end other than 0 comes with
// the code and what the program said, which the box of a failed run shows.
#include <QMessageBox>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "common/AnsiCodec.h"
#include "console/controls/MessageBox.h"
#include "console/controls/Str.h"
#include "console/session/ConsoleSettings.h"
#include "logs/transfer/LogTransfer.h"
#include "res/ids/LogQueryIds.h"
#include "res/ids/MainFrameIds.h"
#include "sim/DayFiles.h"
#include "sim/DemoDays.h"
#include "tests/support/SimTestClient.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Answers every message box with Ok and keeps its text, so no test waits for a click and each can
// check which boxes came up.
class TransferRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previous = SetMessageBoxResponder([this](const BoxRequest& box) {
      m_boxes.push_back(box.text);
      return QMessageBox::Ok;
    });
    m_settings.Path = FromUtf8(LW_PROGRAM_FOLDER);
    m_settings.strServer = u"127.0.0.1";
    m_settings.strUserName = u"admin";
  }
  // The responder holds this fixture, so it has to be taken out before the fixture goes.
  void TearDown() override { SetMessageBoxResponder(m_previous); }
  // Starts a transfer of request with settings over parent; end receives how its run ended.
  static bool Start(QWidget* parent, const CConsoleSettings& settings, const TransferRequest& request,
                    std::optional<TransferEnd>& end) {
    // This pointer goes when Start returns, while the run is still under way; the end arrives all
    // the same, so the transfer does not depend on its caller to stay alive.
    const std::shared_ptr<CLogTransfer> transfer = CLogTransfer::Create();
    // end is held by reference, so the caller's variable has to live until the run has ended.
    QObject::connect(transfer.get(), &CLogTransfer::runEnded, [&end](const TransferEnd& e) { end = e; });
    return transfer->Start(parent, settings, {request});
  }

  // Declared before the settings, whose initializer already uses its path.
  TempFolder m_temp;
  CConsoleSettings m_settings{FromUtf8(m_temp.Path()), FromUtf8(m_temp.Path())};
  std::vector<QString> m_boxes;
  BoxResponder m_previous;
};

TEST_F(TransferRunnerTest, AMissingProgramGivesItsBoxAndStartsNothing) {
  CConsoleSettings elsewhere(FromUtf8(m_temp.Path()), FromUtf8(m_temp.Path()));
  std::optional<TransferEnd> end;
  QWidget parent;
  EXPECT_FALSE(Start(&parent, elsewhere, TransferRequest{}, end));
  const QString program = QString::fromStdString(m_temp.Path()) + QStringLiteral("/Haulmark.exe");
  EXPECT_EQ(m_boxes, std::vector<QString>{Str(ids::IDS_PROGRAM_MISSING).replace(QStringLiteral("%s"), program)});
  // Runs the event loop for a moment, so that an end wrongly reported later would still be seen.
  QTest::qWait(50);
  EXPECT_FALSE(end);
}

TEST_F(TransferRunnerTest, ATransferOutlivesTheWindowThatStartedItAndReportsItsEnd) {
  TempFolder served;
  const auto server = StartServer(-1, 0, served.Path());
  ASSERT_TRUE(server);
  // The variable is set only while the request is built and removed before the start, so the
  // request itself has to carry the port.
  setenv(kLogPortVariable, std::to_string(server->Server().LogPort()).c_str(), 1);
  const DemoDay today = LastSevenDays().back();
  const std::string day = CDayFiles::DayName(today.year, today.month, today.day);
  const TransferRequest request =
      SessionTransferRequest(m_settings, day, day, FromUtf8(m_temp.Path()) + u"/copy", u"ALL");
  unsetenv(kLogPortVariable);

  std::optional<TransferEnd> end;
  auto* parent = new QWidget;
  ASSERT_TRUE(Start(parent, m_settings, request, end));
  // The window goes while the transfer is running, and the run must neither stop nor touch it
  // afterwards.
  delete parent;
  ASSERT_TRUE(QTest::qWaitFor([&] { return end.has_value(); }, 20000));
  EXPECT_TRUE(end->Succeeded()) << end->message.toStdString();
  // The file is named by the day's characters from the seventh on: for a day 20240115 this is
  // copy/20240115/15.data.
  EXPECT_TRUE(fs::exists(fs::path(m_temp.Path()) / "copy" / day / (day.substr(6) + ".data")));
  EXPECT_TRUE(m_boxes.empty());
}

TEST_F(TransferRunnerTest, AnEndOtherThanZeroComesWithTheCodeAndTheProgramsWordsThatItsBoxShows) {
  // No server is started here: the program itself refuses the relative folder, and its words name
  // it.
  TransferRequest request = SessionTransferRequest(m_settings, "20240101", "20240101", u"not/absolute", u"DATA");
  std::optional<TransferEnd> end;
  auto* parent = new QWidget;
  ASSERT_TRUE(Start(parent, m_settings, request, end));
  delete parent;
  ASSERT_TRUE(QTest::qWaitFor([&] { return end.has_value(); }, 20000));
  EXPECT_EQ(end->exitCode, 1);
  EXPECT_FALSE(end->crashed);
  EXPECT_TRUE(m_boxes.empty());  // the runner shows none: the dialog that started the transfer decides
  ShowTransferEndBox(nullptr, *end);
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_TRUE(m_boxes[0].startsWith(Str(ids::IDS_TRANSFER_FAILED).replace(QStringLiteral("%d"), QStringLiteral("1"))));
  EXPECT_TRUE(m_boxes[0].contains(QStringLiteral("not/absolute"))) << m_boxes[0].toStdString();
}

TEST_F(TransferRunnerTest, LongWordsKeepTheirBeginningAndMakeANarrowBox) {
  // A program that says a great deal in one run without a break, and then what no box should show.
  TempFolder folder;
  const fs::path program = fs::path(folder.Path()) / "Haulmark.exe";
  {
    // The stream is closed at the end of this block; Linux refuses to run a file that is still
    // open for writing.
    std::ofstream script(program);
    script << "#!/bin/sh\nprintf 'Haulmark: first words ' >&2\nhead -c 3000 /dev/zero | tr '\\0' X >&2\n"
              "printf ' last words' >&2\nexit 4\n";
  }
  fs::permissions(program, fs::perms::owner_all);
  CConsoleSettings settings(FromUtf8(m_temp.Path()), FromUtf8(m_temp.Path()));
  settings.Path = FromUtf8(folder.Path());
  std::optional<TransferEnd> end;
  QWidget parent;
  ASSERT_TRUE(Start(&parent, settings, TransferRequest{}, end));
  ASSERT_TRUE(QTest::qWaitFor([&] { return end.has_value(); }, 20000));
  EXPECT_EQ(end->exitCode, 4);
  // The blank before the long run has become a line break, as the run does not fit on the same
  // line.
  EXPECT_TRUE(end->message.startsWith(QStringLiteral("Haulmark: first words\nXXX"))) << end->message.toStdString();
  EXPECT_FALSE(end->message.contains(QStringLiteral("last words")));
  EXPECT_TRUE(end->message.endsWith(QStringLiteral("…")));
  // One more than the line length is allowed, for the ellipsis that may follow a full last line.
  for (const QString& line : end->message.split(u'\n')) EXPECT_LE(line.size(), kTransferMessageLineChars + 1);

  // The box that shows them stays of a sensible width.
  ShowTransferEndBox(&parent, *end);
  ASSERT_EQ(m_boxes.size(), 1u);
  // The responder only caught the text, so a real box is built from it to measure the width.
  QMessageBox box(QMessageBox::Warning, QString(), m_boxes[0], QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.show();
  EXPECT_LT(box.width(), 800);
}

// Lines wrap at 64 characters: 70 X become 64 and 6, and "aaa " before 64 b breaks at the blank,
// which is dropped. An ellipsis appears only where something was cut.
TEST(TransferMessageText, KeepsWholeCharactersAndCutsWithAnEllipsis) {
  const struct {
    const char* what;
    QByteArray words;
    // The bound counts bytes, not characters: "ab无" has 2 + 3 bytes, so a bound of 4 cuts through
    // the last character, which is then left out whole.
    qsizetype kept;
    QString text;
  } cases[] = {
      {"short", "Haulmark: 无法连接服务器\n", 2048, QStringLiteral("Haulmark: 无法连接服务器")},
      {"a character cut by the bound", "ab无", 4, QStringLiteral("ab…")},
      {"a long run", QByteArray(70, 'X'), 2048, QString(64, u'X') + u'\n' + QString(6, u'X')},
      {"words wrap at a blank", "aaa " + QByteArray(64, 'b'), 2048, QStringLiteral("aaa\n") + QString(64, u'b')},
      {"too many lines", QByteArray("l\n").repeated(20), 2048,
       QStringList(kTransferMessageLines, QStringLiteral("l")).join(u'\n') + QStringLiteral("…")},
  };
  for (const auto& c : cases) EXPECT_EQ(TransferMessageText(c.words, c.kept), c.text) << c.what;
}

}  // namespace
