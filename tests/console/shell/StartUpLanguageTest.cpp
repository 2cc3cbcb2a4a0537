// The interface language at start-up, which needs no window: the language file of the setting, or the program's
// own texts when there is none or it does not read.
#include <fstream>

#include "console/shell/InterfaceLanguage.h"
#include "res/ids/LinkGateIds.h"
#include "res/ids/MainFrameIds.h"
#include "tests/support/FifoTrap.h"
#include "tests/support/FrameTestUtil.h"

namespace {

using namespace ids;

TEST_F(ConsoleTest, InterfaceLanguageAtStartUpComesFromTheLanguageFile) {
  std::filesystem::create_directories(folder / "program/lang");
  std::ofstream(folder / "program/lang/en.txt") << "# English\n346\tLanwarden Console\n182\tAlready running\n";
  std::ofstream(folder / "program/lang/ko.txt") << "not a table\n";
  FifoTrap pipe(folder / "program/lang/big5.txt");
  ASSERT_TRUE(pipe.Made());
  struct Case {
    const char16_t* language;
    const char* caption;  // null: the program's own
  };
  const Case cases[] = {
      {u"gb", nullptr},   {u"CN", nullptr}, {u"EN", "Lanwarden Console"}, {u"fr", "Lanwarden Console"},
      {u"jp", nullptr},    // no file
      {u"ko", nullptr},    // a file that does not read
      {u"big5", nullptr},  // a FIFO, which is not waited on
  };
  const QString own = Str(IDS_CAPTION);
  for (const Case& c : cases) {
    SCOPED_TRACE(QString::fromStdU16String(c.language).toStdString());
    CStringTable::Instance().Reset();
    settings->Language = c.language;
    EXPECT_EQ(LoadInterfaceLanguage(*settings), c.caption != nullptr);
    EXPECT_EQ(Str(IDS_CAPTION), c.caption ? QString(c.caption) : own);
    EXPECT_EQ(Str(IDS_NO_RIGHT).isEmpty(), false);  // texts the file lacks stay
  }
  // The language menu's probe reads the same files.
  EXPECT_TRUE(LanguageFileLoads(settings->Path, u"en"));
  EXPECT_FALSE(LanguageFileLoads(settings->Path, u"big5"));
  EXPECT_FALSE(pipe.Release()) << "a read waited on the FIFO";
}

}  // namespace
