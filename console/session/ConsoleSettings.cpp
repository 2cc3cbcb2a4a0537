/*
 * Ties each stored setting to a member of CConsoleSettings through a table of names and member
 * pointers, and moves values between the two. The constructor works out the default folders and
 * fills the table; Load then lets stored values replace the defaults and writes the result back;
 * SaveAll goes through the same table in one batch. Load needs the registered items, and it uses
 * each member's present value as the fallback. The edition file is written apart from the table.
 */
#include "console/session/ConsoleSettings.h"

#include <cstdio>
#include <optional>

#include "common/AnsiCodec.h"
#include "common/TextHelpers.h"
#include "console/session/RegistryHelper.h"
#include "platform/ProfileString.h"
#include "platform/UiLanguage.h"
#include "platform/UserFolders.h"

namespace {

constexpr std::u16string_view kPathItem = u".Path";
constexpr std::u16string_view kSettingsSection = u"Settings";

void CreateFolder(const std::u16string& path) {
  if (!path.empty()) CreateDirectoryTree(ToUtf8(path));
}

// Both views point into the item's name, so a key must not outlive its item.
struct ItemKey {
  std::u16string_view section;
  std::u16string_view value;
};

// The text before the first '.' is the section, the text after it the value name.
std::optional<ItemKey> KeyOf(const CSettingItem& item) {
  // ".LogPath" gives an empty section and "LogPath"; "LiveUpdata.FirstRun" gives "LiveUpdata" and
  // "FirstRun".
  const size_t dot = item.name.find(u'.');
  if (dot == std::u16string::npos) return std::nullopt;
  const std::u16string_view name(item.name);
  return ItemKey{name.substr(0, dot), name.substr(dot + 1)};
}

}  // namespace

CConsoleSettings::CConsoleSettings() : CConsoleSettings(FromUtf8(ProgramFolder()), FromUtf8(UserDataFolder())) {}

CConsoleSettings::CConsoleSettings(std::u16string programFolder, std::u16string dataFolder)
    : Path(std::move(programFolder)) {
  while (Path.size() > 1 && Path.back() == u'/') Path.pop_back();
  // Both default folders share one base, chosen by whether the program folder can be written to.
  // Path itself stays the program folder either way.
  const std::u16string& base = IsFolderWritable(ToUtf8(Path)) ? Path : dataFolder;
  LogPath = base + u"/LogPath";
  PluginsPath = base + u"/PluginsPath";
  CreateFolder(LogPath);
  CreateFolder(PluginsPath);
  CreateFolder(SaveAsPath);
  // Comes after the folders are set: items registered without a default keep what the member
  // holds, and that becomes the fallback in LoadItem.
  RegisterItems();
}

void CConsoleSettings::RegisterItems() {
  AddStringItem(u".Path", &Path);
  AddStringItem(u".LogPath", &LogPath);
  AddStringItem(u".SaveAsPath", &SaveAsPath, u"");
  AddIntItem(u".RunOnStartUp", &RunOnStartUp, 0);
  AddIntItem(u".MinOnStartUp", &MinOnStartUp, 0);
  AddIntItem(u".Password", &Password, 0);
  AddStringItem(u".StrPassword", &StrPassword, u"");
  AddStringItem(u".PluginsPath", &PluginsPath);
  // The temporary string lives until the call ends, and AddStringItem copies it into the member
  // before that.
  AddStringItem(u".Language", &Language, LanguageCodeOf(UserDefaultUiLanguage()).c_str());
  AddIntItem(u"LiveUpdata.FirstRun", &FirstRun, 0);
  AddIntItem(u"LiveUpdata.AutoUpdate", &AutoUpdate, 1);
  AddStringItem(u"LiveUpdata.NewUpdataDate", &NewUpdataDate, u"");
  AddIntItem(u"LiveUpdata.AutoCheckTime", &AutoCheckTime, 0);
  AddStringItem(u"sUserInfo.strUserName", &strUserName, u"admin");
  AddStringItem(u"sUserInfo.strServer", &strServer, u"127.0.0.1");
}

// Sets the member at once and keeps its address, so the member must live as long as the table.
void CConsoleSettings::AddIntItem(std::u16string name, uint32_t* member, uint32_t def) {
  *member = def;
  m_items.push_back({std::move(name), member});
}

void CConsoleSettings::AddStringItem(std::u16string name, std::u16string* member, const char16_t* def) {
  if (def != nullptr) *member = def;
  m_items.push_back({std::move(name), member});
}

void CConsoleSettings::LoadItem(const CSettingItem& item) {
  const auto key = KeyOf(item);
  if (!key) return;
  if (auto* number = std::get_if<uint32_t*>(&item.member)) {
    **number = CRegistryHelper::ReadDword(key->section, key->value, **number);
  } else {
    std::u16string* text = std::get<std::u16string*>(item.member);
    *text = CRegistryHelper::ReadString(key->section, key->value, *text);
  }
}

bool CConsoleSettings::SaveItem(const CSettingItem& item) {
  const auto key = KeyOf(item);
  if (!key) return false;
  if (auto* number = std::get_if<uint32_t*>(&item.member)) {
    return CRegistryHelper::WriteDword(key->section, key->value, **number);
  }
  return CRegistryHelper::WriteString(key->section, key->value, *std::get<std::u16string*>(item.member));
}

void CConsoleSettings::Load() {
  for (const auto& item : m_items) LoadItem(item);
  // Read again with default 1, since LoadItem falls back to the member's 0 and could not tell a
  // missing value from a stored 0. A missing value thus counts as a first run.
  if (CRegistryHelper::ReadDword(u"LiveUpdata", u"FirstRun", 1) != 0) {
    FirstRun = 0;
    CRegistryHelper::WriteDword(u"LiveUpdata", u"FirstRun", 0);
  }
  CreateFolder(LogPath);  // the stored log folder may differ from the default
  // Writes defaults for values that were missing and sets "Running" to 1 for this session.
  SaveAll(false);
}

bool CConsoleSettings::SaveAll(bool exiting) {
  // One write for all, so that a large settings file is rewritten once.
  bool ok = true;
  std::vector<RegWrite> writes;
  for (const auto& item : m_items) {
    // The program folder is worked out at each start, so it is not stored.
    if (item.name == kPathItem) continue;
    const auto key = KeyOf(item);
    if (!key) {
      // A name without '.' makes the result false but does not keep the other items from being
      // written.
      ok = false;
      continue;
    }
    const auto* number = std::get_if<uint32_t*>(&item.member);
    writes.push_back({std::u16string(key->section), std::u16string(key->value),
                      number ? DwordValue(**number) : StringValue(*std::get<std::u16string*>(item.member))});
  }
  writes.push_back({std::u16string(kSettingsSection), u"SmartVersion", DwordValue(kSmartVersion)});
  writes.push_back({std::u16string(kSettingsSection), u"Running", DwordValue(exiting ? 0 : 1)});
  // WriteAll stands first so that it runs even when ok is already false.
  return CRegistryHelper::WriteAll(std::move(writes)) && ok;
}

bool CConsoleSettings::WriteEditionIni() const {
  if (Path.empty()) return false;
  char version[32];
  // 0x10000066 is 268435558, nine digits, so the text becomes "000000268435558".
  std::snprintf(version, sizeof version, "%015d", int(kEditionCode));
  return WriteProfileString(ToUtf8(Path) + '/' + kEditionIniName, "General", "VERSION", version);
}

std::u16string LanguageCodeOf(uint16_t languageId) {
  switch (languageId) {
    case 1028:
    case 3076:
    case 5124:
      return u"big5";
    case 1041:
      return u"jp";
    case 1042:
      return u"ko";
    case 2052:
      return u"gb";
    default:
      return u"en";
  }
}
