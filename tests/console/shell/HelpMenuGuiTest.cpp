// The 帮助 menu: the help file, the updater and the maker's site opened as programs, with a clear box when one
// is missing.
#include "tests/console/shell/MainFrameTest.h"

namespace {

using namespace ids;

// A folder on PATH with a desktop opener, and the programs the console starts, recorded instead of started.
class ExternalProgramTest : public MainFrameTest {
 protected:
  void SetUp() override {
    MainFrameTest::SetUp();
    const std::string bin = folder / "bin";
    std::filesystem::create_directories(bin);
    MakeExecutable(bin + "/xdg-open");
    oldPath = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(bin));
    SetProgramStarter([this](const QString& program, const QStringList& arguments) {
      started.push_back(QStringList{program} + arguments);
      return true;
    });
  }
  void TearDown() override {
    SetProgramStarter({});
    qputenv("PATH", oldPath);
    MainFrameTest::TearDown();
  }
  static void MakeExecutable(const std::string& path) {
    std::ofstream(path) << "#!/bin/sh\nexit 0\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }
  static QString Url(const std::string& path) { return QUrl::fromLocalFile(QString::fromStdString(path)).toString(); }

  QByteArray oldPath;
  std::vector<QStringList> started;
};

TEST_F(ExternalProgramTest, HelpUpdaterAndSiteAreOpenedAsProgramsWithAClearBoxWhenMissing) {
  auto frame = MakeFrame();
  const std::string program = folder / "program";
  const QString opener = QString::fromStdString(folder / "bin/xdg-open");

  // Help: the language's file, else the plain one, else a box naming the file.
  settings->Language = u"EN";
  std::ofstream(program + "/dodivi.chm") << "help";
  EXPECT_TRUE(frame->OnCommand(ID_HELP_FILE));
  std::ofstream(program + "/dodivi_en.chm") << "help";
  EXPECT_TRUE(frame->OnCommand(ID_HELP_FILE));
  std::filesystem::remove(program + "/dodivi.chm");
  std::filesystem::remove(program + "/dodivi_en.chm");
  EXPECT_TRUE(frame->OnCommand(ID_HELP_FILE));
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[0], (QStringList{opener, Url(program + "/dodivi.chm")}));
  EXPECT_EQ(started[1], (QStringList{opener, Url(program + "/dodivi_en.chm")}));
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], Str(IDS_FILE_MISSING).replace("%s", QString::fromStdString(program + "/dodivi.chm")));

  // The updater: a missing one is named in a box; a present one is started without arguments.
  started.clear();
  boxes.texts.clear();
  EXPECT_TRUE(frame->OnCommand(ID_AUTO_UPDATE));
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], Str(IDS_PROGRAM_MISSING).replace("%s", QString::fromStdString(program + "/Renovex.exe")));
  MakeExecutable(program + "/Renovex.exe");
  EXPECT_TRUE(frame->OnCommand(ID_AUTO_UPDATE));
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], QStringList{QString::fromStdString(program + "/Renovex.exe")});

  // The maker's site goes to the opener as an address; a starter that fails is reported.
  started.clear();
  boxes.texts.clear();
  EXPECT_TRUE(frame->OnCommand(ID_MAKER_SITE));
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], (QStringList{opener, Str(IDS_MAKER_SITE_URL)}));
  SetProgramStarter([](const QString&, const QStringList&) { return false; });
  EXPECT_TRUE(frame->OnCommand(ID_MAKER_SITE));
  EXPECT_EQ(boxes.texts, std::vector<QString>{Str(IDS_PROGRAM_FAILED).replace("%s", "xdg-open")});

  // A system opener that is missing is named as a system program, not as a file of the program folder.
  boxes.texts.clear();
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", QByteArray::fromStdString(program));
  EXPECT_TRUE(frame->OnCommand(ID_MAKER_SITE));
  qputenv("PATH", path);
  EXPECT_EQ(boxes.texts, std::vector<QString>{Str(IDS_SYSTEM_PROGRAM_MISSING).replace("%s", "xdg-open")});
}

}  // namespace
