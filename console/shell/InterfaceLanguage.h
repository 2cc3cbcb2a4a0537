// The interface languages: the string table of a language is a file "<program folder>/lang/<code>.txt" in
// the form of res/strings, merged over the program's own (Simplified Chinese) texts at start-up.
#pragma once

#include <string>
#include <string_view>

class CConsoleSettings;

// The file code of a ".Language" value, compared ignoring case: "gb" and "cn" use the program's own texts
// (empty); "big5", "en", "jp" and "ko" name their files; any other value reads "en".
std::u16string LanguageFileCode(std::u16string_view language);
std::string LanguageFilePath(std::u16string_view programFolder, std::u16string_view fileCode);
// True when the file of a file code exists and reads as a string table.
bool LanguageFileLoads(std::u16string_view programFolder, std::u16string_view fileCode);
// Merges the file of the settings' language into the string table; false (the program's own texts stay)
// for "gb", "cn", or a file that is missing or does not read.
bool LoadInterfaceLanguage(const CConsoleSettings& settings);
// Qt's own texts (standard buttons and dialogs), and the dates and numbers it formats (QLocale's default), in
// the language whose texts are in use: fileCode as LanguageFileCode gives it, empty for the program's own
// Simplified Chinese. False when Qt has no translation.
bool InstallQtTranslation(std::u16string_view fileCode);
// Language codes compared ignoring ASCII case.
bool SameLanguage(std::u16string_view a, std::u16string_view b);
