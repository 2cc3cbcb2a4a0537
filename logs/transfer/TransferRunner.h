// Starts the log transfer program (Haulmark.exe in the console's folder) for the log queries and the log export,
// and watches it to its end. The program runs as a process of the console's own, without a shell, one token an
// argument; it outlives the dialog that started it (the process object belongs to the runner, not the dialog),
// so a dialog that closes never kills a transfer. A missing program or one that does not start gives a box at
// once; how the program ended is reported, when it ends, to the CLogTransfer that started it (LogTransfer.h).
// Tests put a runner of their own in its place.
#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

#include "logs/transfer/core/TransferCommand.h"

class CConsoleSettings;
class QWidget;

// How a transfer ended. exitCode is the program's code; a program that crashed or was killed has crashed set.
struct TransferEnd {
  int exitCode = 0;
  bool crashed = false;
  QString message;  // what the program wrote on its error stream, as TransferMessageText keeps it
  bool Succeeded() const { return !crashed && exitCode == 0; }
};

class ITransferRunner {
 public:
  // Called once, on the UI thread, when the program has ended: the run's CLogTransfer hears of it here.
  using EndHandler = std::function<void(const TransferEnd& end)>;

  virtual ~ITransferRunner() = default;
  // Starts program with the arguments. False, after a box over parent that names the program, when it is
  // missing or does not start.
  virtual bool Start(QWidget* parent, const QString& program, const QStringList& arguments, EndHandler onEnd) = 0;
};

// The runner in use: the process runner, unless a test has set its own.
ITransferRunner& TransferRunner();
// A runner of a test's own (it must outlive its use); null puts the process runner back.
void SetTransferRunner(ITransferRunner* runner);

// The environment variable that moves the log transfer port (8084) for tests and demos.
inline constexpr const char* kLogPortVariable = "LW_LOG_PORT";
uint16_t LogTransferPort();

// The program in the console's folder: the settings' ".Path" + "/Haulmark.exe".
QString TransferProgram(const CConsoleSettings& settings);
// A request of the logged-in session: the server and user of the last login, its typed password, the port.
TransferRequest SessionTransferRequest(const CConsoleSettings& settings, std::string startDay, std::string endDay,
                                       std::u16string folder, std::u16string_view subtype);

// The program's words as a box shows them: the first keptBytes of them (UTF-8), lines wrapped at
// kTransferMessageLineChars characters, at most kTransferMessageLines lines, and "…" where they were cut.
inline constexpr qsizetype kTransferMessageLineChars = 64;
inline constexpr qsizetype kTransferMessageLines = 12;
QString TransferMessageText(const QByteArray& words, qsizetype keptBytes);

// The box of a run that did not succeed, with its code and what the program said; over parent while it exists,
// else over the active window.
void ShowTransferEndBox(const QPointer<QWidget>& parent, const TransferEnd& end);
