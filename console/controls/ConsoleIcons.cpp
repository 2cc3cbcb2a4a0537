#include "console/controls/ConsoleIcons.h"

#include <QStringList>
#include <mutex>
#include <utility>

namespace {

// Icon resources and their icons, by the command or image that uses them.
constexpr std::pair<int, const char*> kIcons[] = {
    {128, "utilities-system-monitor"},  // the program: main window, tray
    // The machine trees (also the rule bar's single-machine, group and whole-network rules).
    {138, "network-workgroup"},  // all machines
    {273, "folder"},             // a group
    {148, "computer"},           // a machine on line
    // The query bar.
    {382, "system-search"},         // log query
    {383, "dialog-warning"},        // alarm query
    {385, "internet-group-chat"},   // chat query
    {386, "internet-mail"},         // mail query
    {388, "text-html"},             // HTTP file query
    {391, "folder-remote"},         // other file query
    {389, "internet-web-browser"},  // whole page query
    {392, "x-office-spreadsheet"},  // traffic statistics
    {394, "document-save-as"},      // log export
    // The rule bar.
    {369, "preferences-system"},        // advanced rules
    {372, "document-save"},             // information backup
    {373, "video-display"},             // page monitoring
    {375, "network-transmit-receive"},  // bandwidth and traffic
    {377, "go-next"},                   // never-blocked addresses
    {378, "process-stop"},              // idle addresses
    {379, "x-office-address-book"},     // libraries
    // The filter bar.
    {357, "view-refresh"},                // restore the windows
    {359, "preferences-system-windows"},  // tile the windows
    {399, "mail-message-new"},            // sent mail filter
    {398, "mail-send-receive"},           // received mail filter
    {360, "internet-news-reader"},        // forum and blog filter
    {361, "contact-new"},                 // QQ number filter
    {363, "face-smile"},                  // MSN chat filter
    {364, "face-grin"},                   // YAHOO chat filter
    {366, "face-wink"},                   // ICQ/AIM chat filter
    {367, "system-users"},                // QQ chat room filter
};

}  // namespace

void UseConsoleIconTheme() {
  static std::once_flag once;
  std::call_once(once, [] {
    QStringList paths = QIcon::themeSearchPaths();
    if (!paths.contains(QStringLiteral("/usr/share/icons"))) paths << QStringLiteral("/usr/share/icons");
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(QString::fromLatin1(kConsoleIconTheme));
  });
}

QString ConsoleIconName(int resourceId) {
  for (const auto& [id, name] : kIcons) {
    if (id == resourceId) return QString::fromLatin1(name);
  }
  return {};
}

QIcon ThemeIcon(const QString& name) {
  UseConsoleIconTheme();
  return name.isEmpty() ? QIcon() : QIcon::fromTheme(name);
}

QIcon ConsoleIcon(int resourceId) { return ThemeIcon(ConsoleIconName(resourceId)); }
