// The console's settings: defaults, the folders they fall back to, what they load and save, and what they never store.
#include "console/session/ConsoleSettings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "common/AnsiCodec.h"
#include "common/AtomicFile.h"
#include "console/session/RegistryHelper.h"
#include "platform/FileRegistry.h"
#include "platform/MemoryRegistry.h"
#include "tests/support/LargeRegistry.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Every test runs over its own store and its own program and data folders.
class ConsoleSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // FreshStore drops the backend it replaces, so the one in use before the test is taken out
    // first and kept for TearDown.
    m_previous = SetCurrentRegistry(nullptr);
    FreshStore();
    // The program folder has to exist, or the log and plugin folders would fall back to the data
    // folder, as a later test shows.
    fs::create_directories(ProgramFolder());
  }
  void TearDown() override { SetCurrentRegistry(std::move(m_previous)); }

  // An empty store in place of the current one.
  void FreshStore() {
    auto store = std::make_unique<CMemoryRegistry>();
    // Borrowed pointer, taken before ownership moves to the registry. It is valid only until the
    // current registry is replaced again.
    m_store = store.get();
    SetCurrentRegistry(std::move(store));
  }

  std::string ProgramFolder() const { return m_folder / "program"; }
  std::string DataFolder() const { return m_folder / "data/lanwarden"; }
  // Construction alone sets the defaults and creates the folders. Stored values arrive only with
  // Load, so a test that wants them stores first and then calls Load.
  std::unique_ptr<CConsoleSettings> MakeSettings() const {
    return std::make_unique<CConsoleSettings>(FromUtf8(ProgramFolder()), FromUtf8(DataFolder()));
  }
  // Asks the memory store directly, past the settings object, but builds the key with the same
  // KeyPath helper. The result is nullopt when the value does not exist.
  std::optional<RegValue> Stored(std::u16string_view section, std::u16string_view name) const {
    return m_store->QueryValue(CRegistryHelper::KeyPath(section), name);
  }
  // ASSERT_TRUE returns from this helper only; the calling test is marked failed but carries on.
  void Store(std::u16string_view section, std::u16string_view name, const RegValue& value) {
    ASSERT_TRUE(m_store->SetValue(CRegistryHelper::KeyPath(section), name, value));
  }

  TempFolder m_folder;
  CMemoryRegistry* m_store = nullptr;
  std::unique_ptr<CRegistryBackend> m_previous;
};

TEST_F(ConsoleSettingsTest, StartsWithTheDefaultsInRegistrationOrder) {
  const auto settings = MakeSettings();
  std::vector<std::u16string> names;
  for (const auto& item : settings->Items()) names.push_back(item.name);
  // An item's name is its section, a dot and its value name. A leading dot means the empty
  // section, so ".Path" is the value "Path" of section "".
  const std::vector<std::u16string> expected = {u".Path",
                                                u".LogPath",
                                                u".SaveAsPath",
                                                u".RunOnStartUp",
                                                u".MinOnStartUp",
                                                u".Password",
                                                u".StrPassword",
                                                u".PluginsPath",
                                                u".Language",
                                                u"LiveUpdata.FirstRun",
                                                u"LiveUpdata.AutoUpdate",
                                                u"LiveUpdata.NewUpdataDate",
                                                u"LiveUpdata.AutoCheckTime",
                                                u"sUserInfo.strUserName",
                                                u"sUserInfo.strServer"};
  EXPECT_EQ(names, expected);
  const std::u16string program = FromUtf8(ProgramFolder());
  EXPECT_EQ(settings->Path, program);
  EXPECT_EQ(settings->LogPath, program + u"/LogPath");
  EXPECT_EQ(settings->PluginsPath, program + u"/PluginsPath");
  EXPECT_EQ(settings->SaveAsPath, u"");
  EXPECT_EQ(settings->AutoUpdate, 1u);
  EXPECT_EQ(settings->FirstRun, 0u);
  EXPECT_EQ(settings->strUserName, u"admin");
  EXPECT_EQ(settings->strServer, u"127.0.0.1");
  // Load has not been called here, so it is the constructor that created these folders.
  EXPECT_TRUE(fs::is_directory(ProgramFolder() + "/LogPath"));
  EXPECT_TRUE(fs::is_directory(ProgramFolder() + "/PluginsPath"));
  // Neither of these two is in the item list above, so neither is loaded or saved with the items;
  // they begin empty.
  EXPECT_EQ(settings->ServerName, u"");
  EXPECT_FALSE(settings->LastTransferTick.has_value());
}

TEST_F(ConsoleSettingsTest, FoldersGoToTheDataFolderWhenTheProgramFolderIsNotWritable) {
  // The missing parent "gone" makes this program folder unusable, which sends both subfolders to
  // the data folder.
  const CConsoleSettings settings(FromUtf8(m_folder / "gone/program"), FromUtf8(DataFolder()));
  EXPECT_EQ(settings.LogPath, FromUtf8(DataFolder()) + u"/LogPath");
  EXPECT_EQ(settings.PluginsPath, FromUtf8(DataFolder()) + u"/PluginsPath");
  EXPECT_TRUE(fs::is_directory(DataFolder() + "/LogPath"));
  EXPECT_TRUE(fs::is_directory(DataFolder() + "/PluginsPath"));
  // The constructor must not obtain a usable folder by creating the missing program path itself.
  EXPECT_FALSE(fs::exists(m_folder / "gone"));
}

TEST_F(ConsoleSettingsTest, ALongProgramFolderIsKeptWhole) {
  std::string deep = ProgramFolder();
  while (deep.size() < 300) deep += "/folder-with-a-long-name";
  // Every round of the loop adds 24 characters until the path has at least 300. The single names
  // stay short, so only the total length is put to the test.
  fs::create_directories(deep);
  const CConsoleSettings settings(FromUtf8(deep), FromUtf8(DataFolder()));
  EXPECT_EQ(settings.Path, FromUtf8(deep));
  EXPECT_TRUE(fs::is_directory(deep + "/LogPath"));
}

TEST_F(ConsoleSettingsTest, LoadReadsStoredValuesOfTheRightTypeOnly) {
  struct Case {
    const char* what;
    std::u16string section, name;
    RegValue stored;
    // Pointers to members let one table cover text and number items. Exactly one of the two is set
    // in each row, and the loop picks the comparison by which one it is.
    std::u16string CConsoleSettings::*text;
    uint32_t CConsoleSettings::*number;
    std::u16string expectedText;
    uint32_t expectedNumber;
  };
  const Case cases[] = {
      {"server", u"sUserInfo", u"strServer", StringValue(u"10.1.2.3"), &CConsoleSettings::strServer, nullptr,
       u"10.1.2.3", 0},
      {"server of 0 bytes", u"sUserInfo", u"strServer", RegValue{kRegSz, {}}, &CConsoleSettings::strServer, nullptr,
       u"127.0.0.1", 0},
      {"server of 1 byte", u"sUserInfo", u"strServer", RegValue{kRegSz, {'1'}}, &CConsoleSettings::strServer, nullptr,
       u"127.0.0.1", 0},
      {"server as a DWORD", u"sUserInfo", u"strServer", DwordValue(1), &CConsoleSettings::strServer, nullptr,
       u"127.0.0.1", 0},
      {"empty user", u"sUserInfo", u"strUserName", StringValue(u""), &CConsoleSettings::strUserName, nullptr, u"", 0},
      {"language", u"", u"Language", StringValue(u"big5"), &CConsoleSettings::Language, nullptr, u"big5", 0},
      {"auto update", u"LiveUpdata", u"AutoUpdate", DwordValue(0), nullptr, &CConsoleSettings::AutoUpdate, u"", 0},
      {"auto update as text", u"LiveUpdata", u"AutoUpdate", StringValue(u"0"), nullptr, &CConsoleSettings::AutoUpdate,
       u"", 1},
      {"auto update of 2 bytes", u"LiveUpdata", u"AutoUpdate", RegValue{kRegDword, {0, 0}}, nullptr,
       &CConsoleSettings::AutoUpdate, u"", 1},
      {"check time", u"LiveUpdata", u"AutoCheckTime", DwordValue(0xFFFFFFFF), nullptr, &CConsoleSettings::AutoCheckTime,
       u"", 0xFFFFFFFF},
  };
  for (const auto& c : cases) {
    // Load also writes to the store and the previous row's value would still be there, so each row
    // begins with an empty one. The value must be stored before Load runs.
    FreshStore();
    Store(c.section, c.name, c.stored);
    auto settings = MakeSettings();
    settings->Load();
    if (c.text != nullptr) {
      EXPECT_EQ((*settings).*c.text, c.expectedText) << c.what;
    } else {
      EXPECT_EQ((*settings).*c.number, c.expectedNumber) << c.what;
    }
  }
}

TEST_F(ConsoleSettingsTest, PathFromTheStoreReplacesTheProgramFolderAndIsNeverWritten) {
  auto fresh = MakeSettings();
  fresh->Load();
  EXPECT_FALSE(Stored(u"", u"Path"));  // not written by a start

  Store(u"", u"Path", StringValue(u"/opt/elsewhere"));
  auto settings = MakeSettings();
  settings->Load();
  EXPECT_EQ(settings->Path, u"/opt/elsewhere");
  EXPECT_EQ(settings->LogPath, FromUtf8(ProgramFolder()) + u"/LogPath");  // its default came before
  settings->Path = u"/changed";
  // Saving succeeds although Path differs in memory: the item is passed over, not reported as a
  // failure, and the stored folder survives.
  EXPECT_TRUE(settings->SaveAll(false));
  EXPECT_EQ(Stored(u"", u"Path"), StringValue(u"/opt/elsewhere"));
}

TEST_F(ConsoleSettingsTest, EveryStartClearsFirstRunAndMarksRunning) {
  struct Case {
    const char* what;
    // nullopt leaves the value out of the store, which is different from storing 0.
    std::optional<RegValue> firstRun, running;
  };
  // The old content does not matter. A missing mark, 1, 7 and a value of the wrong type all have
  // to end as DWORD 0 for FirstRun and DWORD 1 for Running.
  const Case cases[] = {
      {"nothing stored", std::nullopt, std::nullopt},
      {"updater's first run", DwordValue(1), DwordValue(0)},
      {"other first-run mark", DwordValue(7), DwordValue(1)},
      {"mark stored as text", StringValue(u"1"), StringValue(u"0")},
  };
  for (const auto& c : cases) {
    FreshStore();
    if (c.firstRun) Store(u"LiveUpdata", u"FirstRun", *c.firstRun);
    if (c.running) Store(u"Settings", u"Running", *c.running);
    auto settings = MakeSettings();
    settings->Load();
    // The object reports 0 even when 1 was stored, so after Load a caller can no longer learn from
    // it that this was a first run.
    EXPECT_EQ(settings->FirstRun, 0u) << c.what;
    EXPECT_EQ(Stored(u"LiveUpdata", u"FirstRun"), DwordValue(0)) << c.what;
    EXPECT_EQ(Stored(u"Settings", u"Running"), DwordValue(1)) << c.what;
    EXPECT_EQ(Stored(u"Settings", u"SmartVersion"), DwordValue(29)) << c.what;
  }
}

TEST_F(ConsoleSettingsTest, SaveAllWritesEveryItemButPath) {
  auto settings = MakeSettings();
  settings->strUserName = u"管理员";
  settings->strServer = u"192.168.0.9";
  // Start-up flags are saved as the number they hold; 5 is not reduced to 1.
  settings->RunOnStartUp = 5;
  EXPECT_TRUE(settings->SaveAll(true));
  EXPECT_EQ(Stored(u"sUserInfo", u"strUserName"), StringValue(u"管理员"));
  EXPECT_EQ(Stored(u"sUserInfo", u"strServer"), StringValue(u"192.168.0.9"));
  EXPECT_EQ(Stored(u"", u"RunOnStartUp"), DwordValue(5));
  EXPECT_EQ(Stored(u"", u"LogPath"), StringValue(settings->LogPath));
  // SaveAll(true) leaves the running mark at 0, the opposite of the 1 that Load writes at a start.
  EXPECT_EQ(Stored(u"Settings", u"Running"), DwordValue(0));
  // Counting the values under every key catches anything written beyond the expected set. With the
  // 15 items listed in the first test the sum is 15 - 1 + 2 = 16.
  size_t count = 0;
  for (const auto& [key, values] : m_store->Keys()) count += values.size();
  EXPECT_EQ(count, settings->Items().size() - 1 + 2);  // every item but ".Path", and the two "Settings" values
}

TEST_F(ConsoleSettingsTest, SessionSecretsAreNeverStored) {
  auto settings = MakeSettings();
  // Loading first puts what an ordinary start writes into the store as well, so the search below
  // covers both the start and the save.
  settings->Load();
  settings->TypedPassword = u"Secret-42";
  settings->PasswordDigest = "0123456789abcdef0123456789abcdef";
  settings->ServerName = u"SERVER-ID";
  ASSERT_TRUE(settings->SaveAll(false));
  // The digest is a narrow string in the settings but is looked for as a string value, the form in
  // which the store would hold it.
  const std::vector<RegValue> secrets = {StringValue(u"Secret-42"), StringValue(u"0123456789abcdef0123456789abcdef"),
                                         StringValue(u"SERVER-ID")};
  for (const auto& [key, values] : m_store->Keys()) {
    for (const auto& [name, value] : values) {
      for (const auto& secret : secrets) EXPECT_NE(value, secret) << ToUtf8(key) << " " << ToUtf8(name);
    }
  }
}

TEST_F(ConsoleSettingsTest, WithoutWriteRightsTheConsoleRunsOnDefaultsAndStoredValues) {
  Store(u"sUserInfo", u"strUserName", StringValue(u"operator"));
  // The user name has to be stored before this line, because the Store helper asserts that its
  // write succeeds.
  m_store->SetWritable(false);
  auto settings = MakeSettings();
  settings->Load();
  EXPECT_EQ(settings->strUserName, u"operator");
  EXPECT_EQ(settings->strServer, u"127.0.0.1");
  // FirstRun is 0 in memory even though the store refuses the write.
  EXPECT_EQ(settings->FirstRun, 0u);
  // A failed save is reported through the result, while the failed writes during Load did not stop
  // the start.
  EXPECT_FALSE(settings->SaveAll(false));
  EXPECT_FALSE(Stored(u"Settings", u"Running"));
}

TEST_F(ConsoleSettingsTest, AnItemWithoutASectionDotIsSkipped) {
  auto settings = MakeSettings();
  uint32_t value = 0;
  settings->AddIntItem(u"NoDot", &value, 3);
  // This is where an item with an empty section would be read from. If the missing dot were taken
  // for an empty section, the value would become 9 instead of keeping its default 3.
  Store(u"", u"NoDot", DwordValue(9));
  settings->Load();
  EXPECT_EQ(value, 3u);
}

TEST_F(ConsoleSettingsTest, TheEditionIniRecordsTheEditionCode) {
  const auto settings = MakeSettings();
  const std::string ini = ProgramFolder() + "/ZARUREZOVOVU.INI";
  ASSERT_TRUE(settings->WriteEditionIni());
  EXPECT_EQ(ReadWholeFile(ini), "[General]\nVERSION=000000268435558\n");
  // The second call meets an existing file: VERSION must be replaced in place, while the unrelated
  // section after it is kept.
  ASSERT_TRUE(WriteFileAtomically(ini, "[General]\nVERSION=1\n[Other]\nX=1\n"));
  ASSERT_TRUE(settings->WriteEditionIni());
  EXPECT_EQ(ReadWholeFile(ini), "[General]\nVERSION=000000268435558\n[Other]\nX=1\n");
}

TEST_F(ConsoleSettingsTest, ALargeSettingsFileIsReadOnceAtStartAndKeepsItsValues) {
  // The console's values as a previous run left them, among 10 MB of other programs' values.
  RegKeys keys;
  // 10 << 20 is 10,485,760 bytes. The size of the formatted text is asserted below, so the test
  // cannot quietly run on a smaller file.
  AddOtherProgramsValues(keys, 10 << 20);
  RegKeyValues& own = keys[CRegistryHelper::KeyPath(u"sUserInfo")];
  own[u"strUserName"] = StringValue(u"auditor");
  own[u"strServer"] = StringValue(u"10.0.0.9");
  keys[CRegistryHelper::KeyPath(u"Settings")][u"Running"] = DwordValue(0);
  keys[CRegistryHelper::KeyPath(u"LiveUpdata")][u"FirstRun"] = DwordValue(0);
  const std::string path = m_folder / "registry";
  const std::string text = FormatRegistryText(keys);
  ASSERT_GE(text.size(), 10u << 20);
  ASSERT_TRUE(WriteFileAtomically(path, text));
  auto store = std::make_unique<CFileRegistry>(path);
  // Kept to read the counter after ownership has moved; it stays valid as long as this store is
  // the current registry. From the next line on m_store points to a destroyed store, so Stored and
  // Store must not be used in this test.
  CFileRegistry* file = store.get();
  SetCurrentRegistry(std::move(store));

  auto settings = MakeSettings();
  settings->Load();
  // The single read covers both construction and Load, so neither the lookups nor the writes of
  // the start may parse the file again.
  EXPECT_EQ(file->FileReads(), 1u);
  EXPECT_EQ(settings->strUserName, u"auditor");
  EXPECT_EQ(settings->strServer, u"10.0.0.9");
  // What the start wrote is there beside every value of the other programs.
  RegKeys after = ParseRegistryText(ReadWholeFile(path).value_or(""));
  // The file is parsed afresh from disk, so this shows that the start's change from 0 to 1 was
  // really written and not just held in memory.
  EXPECT_EQ(after[CRegistryHelper::KeyPath(u"Settings")][u"Running"], DwordValue(1));
  for (const auto& [key, values] : keys) {
    // Only the other programs' keys can be compared unchanged, since the start alters some of the
    // console's own.
    if (key.find(u"Other") == std::u16string::npos) continue;
    EXPECT_EQ(after[key], values) << ToUtf8(key);
  }
}

TEST_F(ConsoleSettingsTest, TheUsersFileStoreKeepsTheLastLogin) {
  TempFolder config;
  const char* old = getenv("XDG_CONFIG_HOME");
  // The text is copied because setenv may invalidate the pointer from getenv. Afterwards old
  // serves only to tell whether the variable was set.
  const std::string saved = old != nullptr ? old : "";
  // The variable must be changed before the registry is dropped, because the store made at the
  // next use takes its folder from it.
  setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
  SetCurrentRegistry(nullptr);  // the first use makes the user's file store
  {
    auto settings = MakeSettings();
    settings->Load();
    settings->strUserName = u"auditor";
    settings->strServer = u"10.0.0.2";
    ASSERT_TRUE(settings->SaveAll(false));
  }
  auto* file = dynamic_cast<CFileRegistry*>(&CurrentRegistry());
  // The cast gives null if the default backend is of another kind; the assertion stops the test
  // before the pointer is used.
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Path(), config / "lanwarden/registry");
  auto next = MakeSettings();
  next->Load();
  EXPECT_EQ(next->strUserName, u"auditor");
  EXPECT_EQ(next->strServer, u"10.0.0.2");
  // An unset variable and an empty one are different states, so each is put back in its own way.
  if (old != nullptr) {
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
}

TEST(LanguageCode, FollowsTheLanguageIdentifier) {
  // The whole identifier decides, not just its primary language: 2052 (0x0804) and 4100 (0x1004)
  // share the low part 0x04, yet one gives "gb" and the other "en". Identifiers without a code of
  // their own, such as 0, fall back to "en".
  const std::pair<uint16_t, std::u16string> cases[] = {{1028, u"big5"}, {3076, u"big5"}, {5124, u"big5"},
                                                       {1041, u"jp"},   {1042, u"ko"},   {2052, u"gb"},
                                                       {4100, u"en"},   {1033, u"en"},   {0, u"en"}};
  for (const auto& [id, code] : cases) EXPECT_EQ(LanguageCodeOf(id), code) << id;
}

}  // namespace
