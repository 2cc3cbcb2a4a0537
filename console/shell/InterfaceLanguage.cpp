/*
 * Maps the language setting to a file code and serves two users of that code: the console's string
 * table, which takes texts from a file in the lang folder, and Qt, which gets a translator and a
 * default locale. The empty code means that no language file is read and that Qt is set to zh_CN.
 * LanguageFileLoads only tries a file out, parsing it into a map that is thrown away, while
 * LoadInterfaceLanguage merges it into the shared table.
 */
#include "console/shell/InterfaceLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <optional>
#include <string>
#include <unordered_map>

#include "common/AnsiCodec.h"
#include "common/AtomicFile.h"
#include "console/session/ConsoleSettings.h"
#include "res/StringTable.h"

namespace {

// Folds ASCII letters only, so the result does not depend on the locale.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

}  // namespace

bool SameLanguage(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// Known codes come back in lower case, so "KO" gives "ko"; an unknown or empty setting, such as
// "fr", falls back to "en".
std::u16string LanguageFileCode(std::u16string_view language) {
  if (SameLanguage(language, u"gb") || SameLanguage(language, u"cn")) return {};
  for (std::u16string_view code : {u"big5", u"jp", u"ko"}) {
    if (SameLanguage(language, code)) return std::u16string(code);
  }
  return u"en";
}

std::string LanguageFilePath(std::u16string_view programFolder, std::u16string_view fileCode) {
  return ToUtf8(std::u16string(programFolder)) + "/lang/" + ToUtf8(std::u16string(fileCode)) + ".txt";
}

bool LanguageFileLoads(std::u16string_view programFolder, std::u16string_view fileCode) {
  if (fileCode.empty()) return false;
  // Read on the UI thread: a FIFO in the file's place is refused, not waited on.
  const std::optional<std::string> text = ReadWholeFile(LanguageFilePath(programFolder, fileCode));
  std::unordered_map<uint32_t, std::u16string> parsed;
  // The test of text comes first because an unread file leaves nothing to dereference.
  return text && CStringTable::Parse(*text, parsed);
}

bool LoadInterfaceLanguage(const CConsoleSettings& settings) {
  const std::u16string code = LanguageFileCode(settings.Language);
  if (code.empty()) return false;
  const std::optional<std::string> text = ReadWholeFile(LanguageFilePath(settings.Path, code));
  return text && CStringTable::Instance().Merge(*text);
}

bool InstallQtTranslation(std::u16string_view fileCode) {
  // Static because Qt keeps a pointer to an installed translator, not a copy.
  static QTranslator translator;
  // Removed before anything else, so that the early returns below do not leave the previous
  // language's texts in place.
  QCoreApplication::removeTranslator(&translator);
  QString locale = QStringLiteral("zh_CN");
  if (SameLanguage(fileCode, u"big5"))
    locale = QStringLiteral("zh_TW");
  else if (SameLanguage(fileCode, u"jp"))
    locale = QStringLiteral("ja");
  else if (SameLanguage(fileCode, u"ko"))
    locale = QStringLiteral("ko");
  else if (!fileCode.empty())
    locale = QStringLiteral("en_US");
  // The dates and numbers that Qt formats (those of the file dialogs among them) follow the language too.
  QLocale::setDefault(QLocale(locale));
  if (locale == u"en_US") return false;  // English: Qt's built-in texts
  // For "jp" this loads qtbase_ja. If that fails, the default locale has already changed, but no
  // translator is installed.
  if (!translator.load(QStringLiteral("qtbase_") + locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return false;
  }
  return QCoreApplication::installTranslator(&translator);
}
