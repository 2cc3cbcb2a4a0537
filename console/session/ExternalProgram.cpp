/*
 * Looks up a program, starts it detached, and reports a failure in a box that carries its name.
 * StartExternalProgram relies on FindExternalProgram for both the path and the box of a missing
 * program, so it adds a box of its own only when a found program fails to start. OpenWithDesktop
 * sorts its text into web address or local file and then takes the same route with the desktop
 * opener as the program. The replaceable starter is the one piece of shared state.
 */
#include "console/session/ExternalProgram.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "console/controls/MessageBox.h"
#include "console/controls/Str.h"
#include "res/ids/MainFrameIds.h"

namespace {

constexpr const char* kDesktopOpener = "xdg-open";

// A function-local static is built on first use, so it is ready whatever the initialisation order
// of other files.
ProgramStarter& Starter() {
  static ProgramStarter starter;
  return starter;
}

void NamedBox(QWidget* parent, uint32_t id, const QString& name) {
  ShowMessageBox(parent, Str(id).replace(QStringLiteral("%s"), name));
}

// The executable's path, or empty when there is none.
QString FindProgram(const QString& program) {
  // The slash decides: "tool" is searched on PATH, while "./tool" is tested as a file relative to
  // the current folder.
  if (!program.contains(u'/')) return QStandardPaths::findExecutable(program);
  const QFileInfo file(program);
  // A folder can carry the execute permission too, hence the isFile() test.
  return file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
}

bool IsWebAddress(const QString& text) {
  const QUrl url(text, QUrl::StrictMode);
  return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty();
}

}  // namespace

void SetProgramStarter(ProgramStarter starter) { Starter() = std::move(starter); }

QString FindExternalProgram(QWidget* parent, const QString& program) {
  const QString path = FindProgram(program);
  if (path.isEmpty()) {
    const bool systemProgram = !program.contains(u'/');
    NamedBox(parent, systemProgram ? ids::IDS_SYSTEM_PROGRAM_MISSING : ids::IDS_PROGRAM_MISSING, program);
  }
  return path;
}

void ShowProgramFailedBox(QWidget* parent, const QString& program) {
  NamedBox(parent, ids::IDS_PROGRAM_FAILED, program);
}

bool StartExternalProgram(QWidget* parent, const QString& program, const QStringList& arguments) {
  const QString path = FindExternalProgram(parent, program);
  if (path.isEmpty()) return false;
  const bool started = Starter() ? Starter()(path, arguments) : QProcess::startDetached(path, arguments);
  if (!started) ShowProgramFailedBox(parent, program);
  return started;
}

bool OpenWithDesktop(QWidget* parent, const QString& fileOrUrl) {
  if (IsWebAddress(fileOrUrl)) return StartExternalProgram(parent, kDesktopOpener, {fileOrUrl});
  const QFileInfo file(fileOrUrl);
  if (!file.isFile() && !file.isDir()) {
    NamedBox(parent, ids::IDS_FILE_MISSING, fileOrUrl);
    return false;
  }
  // A file URL, so that no name is ever read as an option of the opener.
  return StartExternalProgram(parent, kDesktopOpener, {QUrl::fromLocalFile(file.absoluteFilePath()).toString()});
}
