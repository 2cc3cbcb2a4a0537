// The console's icons: each icon resource of the button bars, the trees, the tray and the child windows is an
// icon of the freedesktop icon theme that scripts/install-deps.sh installs (Tango), whatever theme the desktop
// uses, so that the console looks the same everywhere.
#pragma once

#include <QIcon>
#include <QString>

// The theme the console takes its icons from.
inline constexpr const char* kConsoleIconTheme = "Tango";

// Makes the console's theme the one that theme icons come from (once; every call below does it first).
void UseConsoleIconTheme();
// The icon of an icon resource id, or a null icon for an id the console has no icon for.
QIcon ConsoleIcon(int resourceId);
// The freedesktop name behind an icon resource id, empty when there is none.
QString ConsoleIconName(int resourceId);
// A theme icon by its freedesktop name (the menus' own entries).
QIcon ThemeIcon(const QString& name);
