// The log transfer program stand-in (Haulmark.exe): reads the console's command line, one token an argument
// ("IP:%s" "PORT:%d" "SDATE:%s" "EDATE:%s" "PATH:%s" "TYPE:LOG" "SUBTYPE:%s" "USER:%s" "PW:%s"), fetches the
// days from the server's log port and writes each file under PATH: under a temporary name first, renamed when
// complete; a path that would leave PATH ends the transfer.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct TransferCommandLine {
  QString server;
  uint16_t port = 0;
  std::string startDay;  // "YYYYMMDD"
  std::string endDay;
  std::filesystem::path folder;
  std::string subtype;
  QString user;
  QString password;  // as typed; only its digest leaves the program
};

// The program's exit codes.
enum TransferExit : int {
  kTransferDone = 0,
  kTransferBadCommandLine = 1,
  kTransferNoConnection = 2,
  kTransferRefused = 3,
  kTransferBadReply = 4,
  kTransferCannotWrite = 5,
};

// False, with the reason, when a token is missing, unknown, repeated or malformed.
bool ParseTransferCommandLine(const QStringList& arguments, TransferCommandLine& out, QString& message);

// A path that a reply names, relative to the target folder: none when it is empty or absolute, or names "."
// or "..", an empty part or a '\'.
std::optional<std::filesystem::path> SafeRelativePath(std::string_view path);

// The suffix of a file still being written, before the program's process id.
inline constexpr const char* kPartialSuffix = ".part";

// Runs the transfer; the exit code, with a message for the user unless it is kTransferDone.
int RunLogTransfer(const TransferCommandLine& command, QString& message);
