// lanwarden-server: the monitoring server stand-in that the console logs in to.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "sim/DemoData.h"
#include "sim/SimData.h"
#include "sim/SimServer.h"
#include "sim/UsersFile.h"

namespace {

// Zero passes, as the request for any free port. Text that is no unsigned number, such as "-1" or
// an empty string, fails in toUInt, and 65536 fails the range check. port is written only on
// success.
bool ReadPort(const QString& text, quint16& port) {
  bool ok = false;
  const uint value = text.toUInt(&ok);
  if (!ok || value > 65535) return false;
  port = static_cast<quint16>(value);
  return true;
}

// Returns the exit status, so that main can print the reason and leave in one return statement.
int Fail(const QString& message) {
  std::fprintf(stderr, "lanwarden-server: %s\n", qPrintable(message));
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // The users file holds password digests, the log folder what was monitored: both for this user only.
  umask(077);
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("lanwarden-server");

  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Monitoring server stand-in: answers the console on the command port and pushes live records on the "
      "event port.\n\nBuilt-in console users (without --users-file):\n"
      "  admin     empty password, accepted only from the server's own machine; all groups, every right\n"
      "  manager1  password group1pass; group 1 only, may set rules and read logs\n"
      "  auditor   password auditpass; all groups, may read logs but not set rules");
  parser.addHelpOption();
  const QCommandLineOption listen("listen", "Address to listen on (default 127.0.0.1).", "address", "127.0.0.1");
  const QCommandLineOption commandPort("command-port", "Command port (default 8082; 0: any).", "port", "8082");
  const QCommandLineOption eventPort("event-port", "Event port (default 8083; 0: any).", "port", "8083");
  const QCommandLineOption logPort("log-port", "Log transfer port, served with --log-path (default 8084; 0: any).",
                                   "port", "8084");
  const QCommandLineOption logPath(
      "log-path",
      "The server's log folder: the last seven days of demo logs are written there at start, and the log "
      "transfer program fetches its day folders on the log port. Without it there is no log port.",
      "folder");
  // The option changes nothing by itself, as the demo data is served without it too. It is read
  // only to refuse it together with --machines.
  const QCommandLineOption demo("demo", "Serve the demo data set (the default).");
  const QCommandLineOption machines("machines", "Serve a generated data set of N machines.", "N");
  const QCommandLineOption liveRate("live-rate", "Live records a second, all kinds in turn (default 3; 0: none).",
                                    "rate", "3");
  const QCommandLineOption usersFile(
      "users-file", "Console users file; written with the built-in users when missing, and on every save.", "path");
  const QCommandLineOption usersKey("users-file-key", "Key of the users file.", "key",
                                    QString::fromUtf8(CUserManager::kDefaultUsersFileKey.data(),
                                                      static_cast<int>(CUserManager::kDefaultUsersFileKey.size())));
  parser.addOptions({listen, commandPort, eventPort, logPort, logPath, demo, machines, liveRate, usersFile, usersKey});
  // Ends the process itself on --help or an unknown option, so the lines below see only arguments
  // that parsed.
  parser.process(app);

  CSimServer::Options options;
  if (!options.listen.setAddress(parser.value(listen))) return Fail("not an address: " + parser.value(listen));
  if (!ReadPort(parser.value(commandPort), options.commandPort) ||
      !ReadPort(parser.value(eventPort), options.eventPort) || !ReadPort(parser.value(logPort), options.logPort))
    return Fail("a port is a number from 0 to 65535");
  // Without the option logFolder stays as Options made it, though the log port was still checked
  // above. The path is made absolute, so it no longer depends on the working directory.
  if (parser.isSet(logPath)) {
    const QString folder = QFileInfo(parser.value(logPath)).absoluteFilePath();
    options.logFolder = std::filesystem::path(folder.toStdString());
  }
  bool ok = false;
  options.liveRate = parser.value(liveRate).toDouble(&ok);
  if (!ok || options.liveRate < 0) return Fail("the live rate is a number of records a second, 0 or more");

  auto data = std::make_unique<CSimData>();
  if (parser.isSet(machines) && parser.isSet(demo)) return Fail("--demo and --machines exclude each other");
  if (parser.isSet(machines)) {
    const int count = parser.value(machines).toInt(&ok);
    // A count of 0 is accepted and asks for a generated set without machines; a negative count or
    // text that is no number ends the program.
    if (!ok || count < 0) return Fail("--machines takes a number of machines");
    FillGeneratedData(*data, count);
  } else {
    FillDemoData(*data);
  }

  const std::string key = parser.value(usersKey).toStdString();
  // Set before the users are read or saved, because Save below takes no key of its own.
  data->Users().SetUsersFileKey(key);
  if (parser.isSet(usersFile)) {
    const QString path = parser.value(usersFile);
    if (QFileInfo::exists(path)) {
      // An existing file that cannot be read ends the program. Going on with the built-in users
      // would let the Save below overwrite the file.
      if (!ReadUsersFile(path.toStdString(), key, data->Users()))
        return Fail("cannot read the users file " + path + " (damaged, or another key)");
    } else {
      AddBuiltInUsers(data->Users());
    }
    data->Users().SetUsersFileName(path.toStdU16String());
    // Saved at start even when the file was just read, so a path that cannot be written shows up
    // now and not at the first change a console makes.
    if (!data->Users().Save()) return Fail("cannot write the users file " + path);
  } else {
    AddBuiltInUsers(data->Users());
  }

  // options is passed without a move, because the messages below still read its address and log
  // folder.
  CSimServer server(std::move(data), options);
  QString error;
  if (!server.Start(&error)) return Fail("cannot listen: " + error);
  // The ports are asked from the server, not taken from options: with --command-port 0 the option
  // holds 0, while the server knows the port it got.
  std::printf("lanwarden-server: commands on %s:%u, live records on %s:%u\n", qPrintable(options.listen.toString()),
              server.CommandPort(), qPrintable(options.listen.toString()), server.EventPort());
  // A log port of 0 here means that no log port is served, so the folder is not announced.
  if (server.LogPort() != 0) {
    std::printf("lanwarden-server: logs of %s on %s:%u\n", options.logFolder.c_str(),
                qPrintable(options.listen.toString()), server.LogPort());
  }
  // stdout is buffered in full when it goes to a pipe or a file. Without the flush, a program that
  // waits for these lines would not see them while the event loop runs.
  std::fflush(stdout);
  return app.exec();
}
