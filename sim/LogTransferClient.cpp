/*
 * Reads and checks the command line, then fetches the files over one blocking socket.
 * RunLogTransfer creates and opens the target folder and hands its descriptor to a Transfer, whose
 * Run sends one request and then loops: take finished packets from the parser, check the time
 * limits, wait, read, feed the parser. Chunk packets go to Chunk, which builds one file at a time
 * in m_file and renames it once its last piece is written. A failure fills the message and returns
 * the exit code for its cause.
 */
#include "sim/LogTransferClient.h"

#include <QByteArray>
#include <QHostAddress>
#include <QTcpSocket>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <system_error>
#include <vector>

#include "common/AnsiCodec.h"
#include "common/AtomicFile.h"
#include "link/PacketParser.h"
#include "link/RequestComposer.h"
#include "sim/LogTransferProtocol.h"
#include "sim/NoLinkOpen.h"
#include "sim/PasswordDigest.h"

namespace {

namespace fs = std::filesystem;

// A server that sends nothing for this long is given up.
constexpr int64_t kReplyTimeoutMs = 60'000;

// Requests and replies carry ANSI text while Qt holds UTF-16; Ansi and Wide convert at that
// border.
std::string Ansi(const QString& text) { return ToAnsi(text.toStdU16String()); }
QString Wide(std::string_view ansi) { return QString::fromStdU16String(FromAnsi(ansi)); }

// The file being written: its folder, its temporary name and how much of it has arrived.
struct OpenFile {
  std::string path;  // as the reply names it
  CFd folder;
  std::string partial;  // names in folder
  std::string name;
  fs::path target;  // for the messages
  CFd out;
  uint64_t written = 0;
};

// m_file is set exactly while a file is incomplete. Run uses this to tell a full delivery from one
// cut short, and the destructor removes the partial file on whichever return leaves one behind.
// The command line is held by reference and must outlive the object.
class Transfer {
 public:
  Transfer(const TransferCommandLine& command, const TransferLimits& limits, CFd root)
      : m_command(command), m_limits(limits), m_root(std::move(root)) {}
  ~Transfer() { Discard(); }

  int Run(QString& message);

 private:
  int Chunk(const FieldList& fields, QString& message);
  // Whether bytes more leave the margin free on the target's file system.
  bool Room(size_t bytes) const;
  void Discard();

  const TransferCommandLine& m_command;
  const TransferLimits m_limits;
  const CFd m_root;
  std::optional<OpenFile> m_file;
};

int Transfer::Run(QString& message) {
  QHostAddress address;
  // setAddress takes a literal IP address only; a host name ends here as a command line error and
  // is not looked up.
  if (!address.setAddress(m_command.server)) {
    message = QStringLiteral("服务器地址错误: %1").arg(m_command.server);
    return kTransferBadCommandLine;
  }
  QTcpSocket socket;
  socket.connectToHost(address, m_command.port);
  if (!socket.waitForConnected(static_cast<int>(kReplyTimeoutMs))) {
    message =
        QStringLiteral("无法连接服务器 %1:%2 (%3)").arg(m_command.server).arg(m_command.port).arg(socket.errorString());
    return kTransferNoConnection;
  }
  CRequestComposer composer;
  FieldList request;
  AddStringField("user", Ansi(m_command.user), request);
  // The digest is taken over the ANSI bytes of the password, so the conversion has to come first.
  AddStringField("digest", PasswordDigest(Ansi(m_command.password)), request);
  AddStringField("sdate", m_command.startDay, request);
  AddStringField("edate", m_command.endDay, request);
  AddStringField("subtype", m_command.subtype, request);
  std::string packet;
  if (composer.PackMessage(request, packet, log_transfer::kRequest) == 0) {
    message = QStringLiteral("无法组成请求");
    return kTransferBadCommandLine;
  }
  socket.write(packet.data(), static_cast<qint64>(packet.size()));

  CPacketParser parser;
  std::vector<uint8_t> buffer;
  // The bytes of the current window of the least rate: a server that trickles is given up as a silent one.
  QElapsedTimer window;
  window.start();
  QElapsedTimer silence;  // since the last bytes
  silence.start();
  uint64_t windowBytes = 0;
  for (;;) {
    FieldList fields;
    // Packets already received are handled before the limits and the socket are looked at. A
    // result that came together with the last chunks therefore counts even if the server has
    // closed the connection since.
    while (const PacketHeader* header = parser.Pop(fields)) {
      if (header->m_dwType == log_transfer::kResult) {
        const std::string* code = FindField("code", fields);
        // Code "0" is success only when no file is still open. With an open file it becomes a bad
        // reply below, and a missing or different code counts as a refusal.
        if (code && *code == "0" && !m_file) return kTransferDone;
        const std::string* text = FindField("text", fields);
        message = text && !text->empty() ? Wide(*text) : QStringLiteral("服务器没有送完日志");
        return code && *code == "0" ? kTransferBadReply : kTransferRefused;
      }
      if (header->m_dwType != log_transfer::kChunk) {
        message = QStringLiteral("服务器的回答无法识别");
        return kTransferBadReply;
      }
      if (const int failed = Chunk(fields, message); failed != kTransferDone) return failed;
      // Emptied so that no value of this chunk is still there when the next packet is taken.
      fields.clear();
    }
    // Windows follow one another and do not slide. With the defaults, 900 bytes in a 60-second
    // window end the transfer, while 1024 are enough to start the next window from zero.
    if (window.elapsed() >= m_limits.rateWindowMs) {
      if (windowBytes < m_limits.leastBytes) {
        message = QStringLiteral("服务器没有回答");
        return kTransferNoConnection;
      }
      window.restart();
      windowBytes = 0;
    }
    // Needed beside the rate check because a window set longer than the reply timeout, or a least
    // count of 0, would let a silent server go on.
    if (silence.elapsed() >= kReplyTimeoutMs) {
      message = QStringLiteral("服务器没有回答");
      return kTransferNoConnection;
    }
    // Waits until the nearer of the two deadlines. With 45 s of the window and 58 s of the silence
    // left, it waits 45 s. The lower bound of 1 matters: a deadline may pass between the checks
    // and this line, and Qt takes -1 as a wait without end.
    const auto waitMs = static_cast<int>(std::clamp<int64_t>(
        std::min(m_limits.rateWindowMs - window.elapsed(), kReplyTimeoutMs - silence.elapsed()), 1, kReplyTimeoutMs));
    // waitForReadyRead waits for new data, so bytes already buffered are read first; otherwise
    // they could lie there until the timeout. The connection's state is asked only when nothing is
    // left to read.
    if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(waitMs)) {
      if (socket.state() != QAbstractSocket::ConnectedState) {
        message = QStringLiteral("和服务器的连接断开");
        return kTransferNoConnection;
      }
      continue;  // the window's end or the silence decides
    }
    const QByteArray bytes = socket.readAll();
    windowBytes += static_cast<uint64_t>(bytes.size());
    silence.restart();
    // A packet may be split over several reads. The bytes are appended to what the last Feed left
    // over, and after this Feed only the first remaining bytes are kept for the next round.
    buffer.insert(buffer.end(), bytes.begin(), bytes.end());
    size_t remaining = 0;
    if (parser.Feed(buffer.data(), buffer.size(), remaining)) {
      message = QStringLiteral("服务器的回答无法识别");
      return kTransferBadReply;
    }
    buffer.resize(remaining);
  }
}

// Takes one piece of a file: the first chunk of a path opens the partial file, each chunk is
// appended, and the one marked last closes and renames it. On failure m_file may stay set, and the
// destructor then deletes the partial file.
int Transfer::Chunk(const FieldList& fields, QString& message) {
  const std::string* path = FindField("path", fields);
  const std::string* offset = FindField("offset", fields);
  const std::string* data = FindField("data", fields);
  const std::string* last = FindField("last", fields);
  if (!path || !offset || !data || !last) {
    message = QStringLiteral("服务器的回答无法识别");
    return kTransferBadReply;
  }
  const std::optional<fs::path> relative = SafeRelativePath(ToUtf8(FromAnsi(*path)));
  if (!relative) {
    message = QStringLiteral("服务器发来不安全的路径: %1").arg(Wide(*path));
    return kTransferBadReply;
  }
  // Files come one after another; a new path is accepted only after the last chunk of the one
  // before.
  if (m_file && m_file->path != *path) {
    message = QStringLiteral("服务器没有送完 %1").arg(Wide(m_file->path));
    return kTransferBadReply;
  }
  if (!m_file) {
    OpenFile file;
    file.path = *path;
    file.target = m_command.folder / *relative;
    file.name = relative->filename().string();
    // A name of this program's own: two transfers into one folder (the HTTP file query starts two) may bring
    // the same file at once, and each renames a whole copy.
    file.partial = file.name + kPartialSuffix + std::to_string(getpid());
    // A link on the way, already in the target or put there meanwhile, would lead out of it.
    file.folder = OpenFolderBelow(m_root, relative->parent_path(), true);
    // errno still belongs to OpenFolderBelow, so no other call may come between. A link or a
    // non-folder on the way is reported as a bad reply, other causes as a failure to write.
    if (!file.folder && (errno == ELOOP || errno == ENOTDIR)) {
      message = QStringLiteral("保存路径中有链接, 不写入: %1").arg(Wide(*path));
      return kTransferBadReply;
    }
    if (file.folder) {
      // O_NOFOLLOW refuses a link under the partial name, and O_TRUNC empties a leftover of an
      // earlier process that had the same id.
      file.out = CFd(::openat(file.folder.Get(), file.partial.c_str(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    }
    if (!file.out) {
      message = QStringLiteral("无法写入 %1").arg(QString::fromStdString(file.target.string()));
      return kTransferCannotWrite;
    }
    m_file = std::move(file);
  }
  const auto bytes =
      QByteArray::fromBase64Encoding(QByteArray::fromStdString(*data), QByteArray::AbortOnBase64DecodingErrors);
  // The offset must equal the bytes written so far, compared as text. After a first chunk of 32768
  // bytes the next must say "32768"; a repeated or skipped chunk does not match, nor does a first
  // chunk with an offset other than "0".
  if (!bytes || *offset != std::to_string(m_file->written)) {
    message = QStringLiteral("服务器发来的 %1 已损坏").arg(Wide(*path));
    return kTransferBadReply;
  }
  // Asked before each write, so a disk that fills during a long file stops it midway. The target's
  // name is copied first because Discard clears m_file.
  if (!Room(static_cast<size_t>(bytes.decoded.size()))) {
    const QString target = QString::fromStdString(m_file->target.string());
    Discard();
    message = QStringLiteral("保存路径所在的磁盘快满了, 传输停止, 未写完的 %1 已删除").arg(target);
    return kTransferCannotWrite;
  }
  bool good = WriteFully(m_file->out.Get(), bytes.decoded.constData(), static_cast<size_t>(bytes.decoded.size()));
  m_file->written += static_cast<uint64_t>(bytes.decoded.size());
  // More chunks follow, so the file stays open for the next call.
  if (good && *last != "1") return kTransferDone;
  if (good) {
    // A share reports a write it could not complete at the close: such a copy is never renamed into place.
    good = m_file->out.Close() &&
           ::renameat(m_file->folder.Get(), m_file->partial.c_str(), m_file->folder.Get(), m_file->name.c_str()) == 0;
    // The rename stays within one folder and replaces an older copy in a single step. Clearing
    // m_file afterwards frees the place for the next path and leaves Discard nothing to delete.
    if (good) {
      m_file.reset();
      return kTransferDone;
    }
  }
  message = QStringLiteral("无法写入 %1").arg(QString::fromStdString(m_file->target.string()));
  return kTransferCannotWrite;
}

// Needs an open m_file. The size is compared before it is subtracted, since the unsigned
// difference would wrap. With the default margin of 64 MiB and 64 MiB plus 10 KiB free, a 32 KiB
// chunk is refused. f_bavail counts only the blocks open to ordinary users.
bool Transfer::Room(size_t bytes) const {
  struct statvfs disk {};
  if (::fstatvfs(m_file->out.Get(), &disk) != 0) return true;  // the write itself will tell
  const uint64_t free = static_cast<uint64_t>(disk.f_bavail) * disk.f_frsize;
  return free >= bytes && free - bytes >= m_limits.diskMarginBytes;
}

// Does nothing without an open file, so it can run again from the destructor after Chunk has
// called it. The name is removed through the folder's descriptor, which still leads to the right
// folder if its path has changed.
void Transfer::Discard() {
  if (!m_file) return;
  m_file->out.Close();
  if (m_file->folder) ::unlinkat(m_file->folder.Get(), m_file->partial.c_str(), 0);
  m_file.reset();
}

bool IsDay(const std::string& text) { return log_transfer::IsDayName(text); }

}  // namespace

// Tokens may come in any order and their keys in any case. out is filled before the values are
// checked, so it is meaningful only when true is returned.
bool ParseTransferCommandLine(const QStringList& arguments, TransferCommandLine& out, QString& message) {
  std::map<QString, QString> tokens;
  for (const QString& argument : arguments) {
    // Only the first colon divides, so "PATH:/logs/a:b" keeps "/logs/a:b" as its value.
    const qsizetype colon = argument.indexOf(u':');
    const QString key = argument.left(colon).toUpper();
    static const QStringList kKeys = {"IP", "PORT", "SDATE", "EDATE", "PATH", "TYPE", "SUBTYPE", "USER", "PW"};
    if (colon <= 0 || !kKeys.contains(key) || tokens.count(key) != 0) {
      // With a colon present only the key is named, which keeps a password from a repeated "PW:"
      // out of the message.
      message = QStringLiteral("参数错误: %1").arg(colon <= 0 ? argument : key);
      return false;
    }
    tokens[key] = argument.mid(colon + 1);
  }
  for (const char* key : {"IP", "PORT", "SDATE", "EDATE", "PATH", "TYPE", "SUBTYPE", "USER", "PW"}) {
    if (tokens.count(QString::fromLatin1(key)) == 0) {
      message = QStringLiteral("缺少参数 %1").arg(QString::fromLatin1(key));
      return false;
    }
  }
  bool portOk = false;
  const uint port = tokens["PORT"].toUInt(&portOk);
  out.server = tokens["IP"];
  out.port = static_cast<uint16_t>(port);
  out.startDay = tokens["SDATE"].toStdString();
  out.endDay = tokens["EDATE"].toStdString();
  out.folder = fs::path(tokens["PATH"].toStdString());
  out.subtype = tokens["SUBTYPE"].toUpper().toStdString();
  out.user = tokens["USER"];
  out.password = tokens["PW"];
  log_transfer::Subtype subtype{};
  // The range is checked on the wide number, not on out.port: 70000 would already have become 4464
  // there. The days can be compared as strings because both have been found to be eight digits by
  // then.
  if (!portOk || port == 0 || port > 65535) {
    message = QStringLiteral("端口错误: %1").arg(tokens["PORT"]);
  } else if (!IsDay(out.startDay) || !IsDay(out.endDay) || out.startDay > out.endDay) {
    message = QStringLiteral("日期错误: %1 - %2").arg(tokens["SDATE"], tokens["EDATE"]);
  } else if (tokens["TYPE"].compare(u"LOG", Qt::CaseInsensitive) != 0 ||
             !log_transfer::ParseSubtype(out.subtype, subtype)) {
    message = QStringLiteral("日志类型错误: %1 %2").arg(tokens["TYPE"], tokens["SUBTYPE"]);
  } else if (!out.folder.is_absolute()) {
    message = QStringLiteral("保存路径必须是绝对路径: %1").arg(tokens["PATH"]);
  } else {
    return true;
  }
  return false;
}

// Checks the path part by part and rebuilds it from the accepted ones. "15/a.eml" passes; "a//b",
// "a/" and "a/../b" fail, the first two because of an empty part.
std::optional<fs::path> SafeRelativePath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return std::nullopt;
  fs::path relative;
  size_t start = 0;
  for (;;) {
    const size_t slash = path.find('/', start);
    const std::string_view part = path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
    if (part.empty() || part == "." || part == "..") return std::nullopt;
    relative /= std::string(part);
    if (slash == std::string_view::npos) return relative;
    start = slash + 1;
  }
}

// The folder is created first, since it must exist to be opened. From then on files are reached
// through this one descriptor and not by the path again.
int RunLogTransfer(const TransferCommandLine& command, const TransferLimits& limits, QString& message) {
  std::error_code error;
  fs::create_directories(command.folder, error);
  CFd root = OpenRoot(command.folder);
  if (error || !root) {
    message = QStringLiteral("无法创建保存路径 %1").arg(QString::fromStdString(command.folder.string()));
    return kTransferCannotWrite;
  }
  Transfer transfer(command, limits, std::move(root));
  return transfer.Run(message);
}

TransferLimits TransferLimitsFromEnvironment() {
  TransferLimits limits;
  // An unset or empty variable, a number with trailing characters such as "500x", or one too large
  // for strtoull leaves the default in place.
  auto read = [](const char* name, auto& value) {
    const char* text = std::getenv(name);
    if (!text || !*text) return;
    char* end = nullptr;
    errno = 0;
    const unsigned long long number = std::strtoull(text, &end, 10);
    if (errno == 0 && *end == '\0') value = static_cast<std::remove_reference_t<decltype(value)>>(number);
  };
  read("LW_TRANSFER_RATE_WINDOW_MS", limits.rateWindowMs);
  read("LW_TRANSFER_LEAST_BYTES", limits.leastBytes);
  read("LW_TRANSFER_DISK_MARGIN", limits.diskMarginBytes);
  // A window of 0 would be over at each pass of the loop and end the transfer before the server
  // could answer.
  if (limits.rateWindowMs <= 0) limits.rateWindowMs = TransferLimits{}.rateWindowMs;
  return limits;
}

void HidePasswordArgument(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    char* argument = argv[i];
    // Each character is read only if the one before matched, so a short argument such as "P" stops
    // at its NUL. The key is matched in either case, as the parser does.
    if (argument && (argument[0] == 'P' || argument[0] == 'p') && (argument[1] == 'W' || argument[1] == 'w') &&
        argument[2] == ':') {
      std::memset(argument + 3, '*', std::strlen(argument + 3));
    }
  }
}
