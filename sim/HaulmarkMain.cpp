// Haulmark.exe, the log transfer program stand-in: started by the console with its command line, it fetches
// the server's day folders into PATH and ends with 0, or with another code and a message on its error stream.
#include <QCoreApplication>
#include <QStringList>

#include <sys/stat.h>

#include <cstdio>

#include "sim/LogTransferClient.h"

int main(int argc, char** argv) {
  umask(077);
  // The command line is read before anything else and its password hidden at once: every local user can read a
  // process's arguments for as long as it runs.
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  TransferCommandLine command;
  QString message;
  const bool parsed = ParseTransferCommandLine(arguments, command, message);
  HidePasswordArgument(argc, argv);
  arguments.clear();
  QCoreApplication app(argc, argv);
  int code = kTransferBadCommandLine;
  if (parsed) code = RunLogTransfer(command, TransferLimitsFromEnvironment(), message);
  if (code != kTransferDone) std::fprintf(stderr, "Haulmark: %s\n", message.toUtf8().constData());
  return code;
}
