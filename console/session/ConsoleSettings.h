// The console's own settings, each bound to a named value ("item") of the settings store, loaded once at
// start-up and saved on every change; and the values of the running session, which are never stored.
// Paths use '/'.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// An item's name is its section, '.', and its value name.
struct CSettingItem {
  std::u16string name;
  std::variant<uint32_t*, std::u16string*> member;  // a REG_DWORD or a REG_SZ value
};

class CConsoleSettings {
 public:
  static constexpr uint32_t kSmartVersion = 29;
  static constexpr uint32_t kEditionCode = 0x10000066;
  static constexpr const char* kEditionIniName = "ZARUREZOVOVU.INI";

  // The program's own folder; the log and plug-in folders default under the user's data folder when the
  // program folder is not writable.
  CConsoleSettings();
  CConsoleSettings(std::u16string programFolder, std::u16string dataFolder);
  CConsoleSettings(const CConsoleSettings&) = delete;
  CConsoleSettings& operator=(const CConsoleSettings&) = delete;

  // Reads every item, clears the updater's first-run mark, creates the log folder and saves.
  void Load();
  // Writes every item but ".Path", then "SmartVersion" and "Running" (1, or 0 when exiting) of section
  // "Settings". True when every write succeeded.
  bool SaveAll(bool exiting);

  void AddIntItem(std::u16string name, uint32_t* member, uint32_t def);
  // The member takes def only when one is given.
  void AddStringItem(std::u16string name, std::u16string* member, const char16_t* def = nullptr);
  // Reads the item's value, the member's value being the default; an item without '.' is skipped.
  void LoadItem(const CSettingItem& item);
  // Kept as the pair of LoadItem; SaveAll writes every item in one batch instead.
  bool SaveItem(const CSettingItem& item);
  const std::vector<CSettingItem>& Items() const { return m_items; }

  // Writes the edition code, "%015d", as "VERSION" of section "General" in the INI file of the program folder.
  bool WriteEditionIni() const;

  // The items, named after their values.
  std::u16string Path;         // ".Path": loaded when present, never saved
  std::u16string LogPath;      // receives the copied log files
  std::u16string SaveAsPath;   // kept for other programs
  uint32_t RunOnStartUp = 0;   // kept
  uint32_t MinOnStartUp = 0;   // kept
  uint32_t Password = 0;       // kept
  std::u16string StrPassword;  // kept
  std::u16string PluginsPath;  // kept; created at start
  std::u16string Language;     // "big5", "en", "jp", "ko" or "gb"
  uint32_t FirstRun = 0;       // kept for the updater; 0 after every start
  uint32_t AutoUpdate = 1;
  std::u16string NewUpdataDate;
  uint32_t AutoCheckTime = 0;
  std::u16string strUserName;  // console user of the last login
  std::u16string strServer;    // server address of the last login, dotted IPv4

  // The session's values: never stored, and the two secrets are never logged.
  std::string PasswordDigest;    // MD5 of the password in the ANSI code page, 32 lower-case hex characters
  std::u16string TypedPassword;  // the password as typed
  std::u16string ServerName;     // the server's sub-folder of the log folder: its dotted address, set at login
  // The last start of the log transfer program that waited for it; never at start.
  std::optional<std::chrono::steady_clock::time_point> LastTransferTick;

 private:
  void RegisterItems();

  std::vector<CSettingItem> m_items;
};

// The interface language code for a language identifier: 1028, 3076, 5124 "big5"; 1041 "jp"; 1042 "ko";
// 2052 "gb"; any other "en".
std::u16string LanguageCodeOf(uint16_t languageId);
