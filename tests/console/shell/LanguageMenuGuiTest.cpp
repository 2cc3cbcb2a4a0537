// The 语言 menu: the switch needs the language file and restarts the program.
#include "tests/console/shell/MainFrameTest.h"

namespace {

using namespace ids;

// Runs the language commands over a table of starting language, command and presence of the
// language files. Each case sets the language, builds a new frame and sends one command. It then
// compares the language kept in memory, the exit and restart flags, the boxes and, after a
// restart, the stored setting.
TEST_F(MainFrameTest, LanguageSwitchNeedsTheLanguageFileAndRestarts) {
  struct Case {
    const char16_t* current;
    int command;
    bool fileExists;
    bool restarts;
    bool box;
    const char16_t* after;
  };
  const Case cases[] = {
      {u"gb", ID_LANG_GB, false, false, false, u"gb"},  // the language in use: nothing
      {u"EN", ID_LANG_EN, true, false, false, u"EN"},   // compared ignoring case
      {u"gb", ID_LANG_EN, false, false, true, u"gb"},   // no language file: box 362
      {u"gb", ID_LANG_JP, true, true, false, u"jp"},
      {u"ko", ID_LANG_GB, false, true, false, u"gb"},  // the program's own texts need no file
  };
  const std::string lang = folder / "program/lang";
  std::filesystem::create_directories(lang);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // Emptied for each case, since files written for an earlier one would let the u"gb" to English
    // case find its language.
    std::filesystem::remove_all(lang);
    std::filesystem::create_directories(lang);
    if (c.fileExists) {
      for (const char* code : {"en", "jp"}) std::ofstream(lang + "/" + code + ".txt") << "346\tLanwarden Console\n";
    }
    settings->Language = c.current;
    boxes.texts.clear();
    auto frame = MakeFrame();
    bool released = false;
    // The first hook records the release that a restart has to make; the second is left empty.
    frame->SetExitHooks({[&] { released = true; }, {}});
    EXPECT_TRUE(frame->OnCommand(c.command));
    EXPECT_EQ(settings->Language, c.after);
    EXPECT_EQ(frame->IsExiting(), c.restarts);
    EXPECT_EQ(frame->RestartRequested(), c.restarts);
    EXPECT_EQ(released, c.restarts);
    EXPECT_EQ(boxes.texts, c.box ? std::vector<QString>{Str(IDS_NO_LANGUAGE)} : std::vector<QString>{});
    if (c.restarts) {
      // Starts as a text that is no language code, so a load that reads nothing fails the
      // comparison. The setting is read back from storage because a restarted program has only
      // that to go by.
      std::u16string stored = u"?";
      CSettingItem readBack{u".Language", &stored};
      settings->LoadItem(readBack);
      EXPECT_EQ(stored, c.after);
    }
  }
}

}  // namespace
