// Haulmark.exe, the log transfer program stand-in: started by the console with its command line, it fetches
// the server's day folders into PATH and ends with 0, or with another code and a message on its error stream.
#include <QCoreApplication>

#include <sys/stat.h>

#include <cstdio>

#include "sim/LogTransferClient.h"

int main(int argc, char** argv) {
  umask(077);
  QCoreApplication app(argc, argv);
  TransferCommandLine command;
  QString message;
  int code = kTransferBadCommandLine;
  if (ParseTransferCommandLine(app.arguments().mid(1), command, message)) code = RunLogTransfer(command, message);
  if (code != kTransferDone) std::fprintf(stderr, "Haulmark: %s\n", message.toUtf8().constData());
  return code;
}
