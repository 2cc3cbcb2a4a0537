// The log transfer program stand-in (Haulmark.exe): reads the console's command line, one token an argument
// ("IP:%s" "PORT:%d" "SDATE:%s" "EDATE:%s" "PATH:%s" "TYPE:LOG" "SUBTYPE:%s" "USER:%s" "PW:%s"), fetches the
// days from the server's log port and writes each file under PATH: under a temporary name first, renamed when
// complete, never outside PATH and never through a link in it. A server that sends too little for too long,
// or a disk that is about to fill, ends the transfer.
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

// What ends a transfer that goes on too slowly or would fill the target's disk. The defaults are the program's;
// the environment may change them (for tests): LW_TRANSFER_RATE_WINDOW_MS, LW_TRANSFER_LEAST_BYTES and
// LW_TRANSFER_DISK_MARGIN.
struct TransferLimits {
  // Fewer than leastBytes received in any rateWindowMs ends the transfer, as a silent server does.
  int64_t rateWindowMs = 60'000;
  uint64_t leastBytes = 1024;
  // A chunk is written only while the target's file system keeps this much free behind it.
  uint64_t diskMarginBytes = 64ull << 20;
};
TransferLimits TransferLimitsFromEnvironment();

// False, with the reason, when a token is missing, unknown, repeated or malformed.
bool ParseTransferCommandLine(const QStringList& arguments, TransferCommandLine& out, QString& message);

// Overwrites the value of the "PW:" argument in the program's own argument strings (which the system shows to
// every local user) with '*', keeping the token and the length of the command line.
void HidePasswordArgument(int argc, char** argv);

// A path that a reply names, relative to the target folder: none when it is empty or absolute, or names "."
// or "..", an empty part or a '\'.
std::optional<std::filesystem::path> SafeRelativePath(std::string_view path);

// The suffix of a file still being written, before the program's process id.
inline constexpr const char* kPartialSuffix = ".part";

// Runs the transfer; the exit code, with a message for the user unless it is kTransferDone.
int RunLogTransfer(const TransferCommandLine& command, const TransferLimits& limits, QString& message);
