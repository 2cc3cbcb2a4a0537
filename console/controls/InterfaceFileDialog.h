// File dialogs in the interface language. Qt's own file dialog takes its texts from the installed translation,
// but its type and date columns from the system's language; here they follow the interface's (QLocale's
// default, which the language start-up sets).
#pragma once

#include <QString>

class QFileDialog;
class QWidget;

// Makes dialog Qt's own file dialog with its type and date columns in the interface language.
void UseInterfaceLanguage(QFileDialog& dialog);

// A save-file dialog in the interface language proposing a file name, with a filter and the extension that a
// name typed without one gets; the chosen path, or an empty text on Cancel.
QString AskSavePath(QWidget* parent, const QString& proposed, const QString& filter, const QString& suffix);
// A folder dialog in the interface language, showing folders only, opened at start; the chosen folder, or an
// empty text on Cancel.
QString AskFolderPath(QWidget* parent, const QString& title, const QString& start);
