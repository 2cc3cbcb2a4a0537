// Starts the programs and opens the documents that lie outside the console (the updater, the help files,
// the maker's web site): a program is started with an argument list, never through a shell, and a program
// or file that is missing, or does not start, gives a box that names it.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Starts program detached with arguments; true when it started. Tests replace it.
using ProgramStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
// Pass an empty function to return to QProcess::startDetached.
void SetProgramStarter(ProgramStarter starter);

// program is a path (it must be an executable file) or the name of a system program, looked up on PATH; the
// box of a missing one says which of the two it is.
bool StartExternalProgram(QWidget* parent, const QString& program, const QStringList& arguments = {});
// The executable that program names, as StartExternalProgram finds it; empty after the box that says it is
// missing.
QString FindExternalProgram(QWidget* parent, const QString& program);
// The box of a program that was found but did not start.
void ShowProgramFailedBox(QWidget* parent, const QString& program);
// A local file or folder (it must exist) or an http/https address, opened with the desktop's opener (xdg-open).
bool OpenWithDesktop(QWidget* parent, const QString& fileOrUrl);
