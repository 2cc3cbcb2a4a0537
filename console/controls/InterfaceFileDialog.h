// File dialogs in the interface language. Qt's own file dialog takes its texts from the installed translation,
// but its type and date columns from the system's language; here they follow the interface's (QLocale's
// default, which the language start-up sets).
#pragma once

class QFileDialog;

// Makes dialog Qt's own file dialog with its type and date columns in the interface language.
void UseInterfaceLanguage(QFileDialog& dialog);
