// The NetBIOS and messenger libraries' stand-ins and the interface language's identifiers.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/AutoResetEvent.h"
#include "platform/Brimlow.h"
#include "platform/Pelicast.h"
#include "platform/UiLanguage.h"

namespace {

using namespace std::chrono_literals;

TEST(Brimlow, SignalsItsStartEventBeforeReturning) {
  CAutoResetEvent started;
  EXPECT_EQ(fnInitBrimlow(nullptr, 0, &started, [](void*, const sockaddr*, const char*, int) {}), 1);
  EXPECT_TRUE(BrimlowIsRunning());
  // A wait of zero succeeds just if the event was set before the start call returned.
  EXPECT_TRUE(started.WaitFor(0ms));
  EXPECT_FALSE(started.WaitFor(0ms));  // auto-reset
  EXPECT_EQ(fnExitBrimlow(), 1);
  EXPECT_FALSE(BrimlowIsRunning());
  // Without an event and a callback the start is refused with 0.
  EXPECT_EQ(fnInitBrimlow(nullptr, 0, nullptr, nullptr), 0);
}

TEST(Pelicast, RecordsEveryNoteInOrderAndDeliversNothing) {
  PelicastClearNotes();
  fnInitMessaner(nullptr);
  EXPECT_TRUE(PelicastIsOpen());
  fnSendNoteMessage("\xB9\xDC\xC0\xED", "you", "192.168.1.2", "text", 100, 1);
  fnSendNoteMessage("a", "b", "192.168.1.3", "text", 101, 1);
  // Null texts are stored as empty ones, and the note still counts.
  fnSendNoteMessage(nullptr, nullptr, nullptr, nullptr, 102, 0);
  const auto notes = PelicastSentNotes();
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0].sender, "\xB9\xDC\xC0\xED");
  EXPECT_EQ(notes[0].receiver, "you");
  EXPECT_EQ(notes[0].address, "192.168.1.2");
  EXPECT_EQ(notes[0].text, "text");
  EXPECT_EQ(notes[0].tick, 100u);
  EXPECT_EQ(notes[0].flag, 1u);
  EXPECT_EQ(notes[1].address, "192.168.1.3");
  EXPECT_EQ(notes[2].sender, "");
  EXPECT_EQ(notes[2].tick, 102u);
  fnExitMessager();
  EXPECT_FALSE(PelicastIsOpen());
}

TEST(Pelicast, KeepsOnlyTheLatestNotes) {
  PelicastClearNotes();
  for (uint32_t i = 0; i < kPelicastKeptNotes + 10; ++i) fnSendNoteMessage("s", "r", "10.0.0.1", "t", i, 1);
  const auto notes = PelicastSentNotes();
  ASSERT_EQ(notes.size(), kPelicastKeptNotes);
  // Ticks run from 0 to kPelicastKeptNotes + 9, so the ten oldest, 0 to 9, are dropped.
  EXPECT_EQ(notes.front().tick, 10u);
  EXPECT_EQ(notes.back().tick, kPelicastKeptNotes + 9);
  PelicastClearNotes();
  EXPECT_TRUE(PelicastSentNotes().empty());
}

TEST(UiLanguage, LocaleNamesGiveLanguageIdentifiers) {
  const std::pair<const char*, uint16_t> cases[] = {
      {"zh_TW.UTF-8", 1028},
      {"zh_HK", 3076},
      {"zh_MO.Big5", 5124},
      {"zh_SG", 4100},
      {"zh_CN.GB18030", 2052},
      {"zh", 2052},
      {"ja_JP.UTF-8", 1041},
      {"ko_KR.EUC-KR", 1042},
      {"en_US.UTF-8", 1033},
      {"en", 1033},
      {"fr_FR@euro", 0},
      {"C", 0},
      {"POSIX", 0},
      {"jax", 0},
      {"", 0},
  };
  // The encoding after the dot doesn't matter, and bare "zh" counts as zh_CN. The language must
  // match as a whole: "jax" is not "ja" and gives 0, like other unknown names.
  for (const auto& [locale, id] : cases) EXPECT_EQ(LanguageIdOfLocale(locale), id) << locale;
}

}  // namespace
