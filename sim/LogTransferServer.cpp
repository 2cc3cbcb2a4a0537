#include "sim/LogTransferServer.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <linux/sockios.h>
#include <linux/tcp.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <optional>
#include <system_error>

#include "common/AnsiCodec.h"
#include "common/PurViewManager.h"
#include "link/PacketHeader.h"
#include "link/PacketParser.h"
#include "link/RequestComposer.h"
#include "sim/LoginThrottle.h"
#include "sim/NoLinkOpen.h"
#include "sim/SimData.h"
#include "sim/SimLogin.h"

Q_DECLARE_LOGGING_CATEGORY(lcSim)

namespace {

// A chunk is coded only while the socket holds less than this unsent, so a session that is not read keeps at
// most about one coded chunk of ours besides what the network holds.
constexpr qint64 kRoomBytes = static_cast<qint64>(log_transfer::kChunkBytes);
// The most of a request a session keeps, header included.
constexpr size_t kMaxRequestWire = kPacketHeaderSize + log_transfer::kMaxRequestBytes;
// What the socket reads ahead: no more than a whole request.
constexpr qint64 kReadAhead = static_cast<qint64>(kMaxRequestWire);

std::string Ansi(std::string_view utf8) { return ToAnsi(FromUtf8(utf8)); }

std::string AddressKey(const QTcpSocket& socket) { return socket.peerAddress().toString().toStdString(); }

}  // namespace

struct CLogTransferServer::Session {
  uint64_t id = 0;
  QTcpSocket* socket = nullptr;  // a child of the server
  std::string address;
  int64_t acceptedMs = 0;
  std::vector<uint8_t> buffer;    // the request so far, never more than kMaxRequestWire
  std::optional<FieldList> held;  // the request, until its address's delay is over
  bool heldTimerArmed = false;
  bool answered = false;  // the request has been taken; nothing more is read
  bool finished = false;  // the result has gone out
  bool turnScheduled = false;
  std::vector<std::string> files;
  size_t next = 0;  // the file being sent
  CFd file;
  uint64_t offset = 0;
  int64_t progressMs = 0;  // when the program was last seen taking bytes, or had nothing waiting
  uint64_t acked = 0;      // the bytes it had taken then
};

CLogTransferServer::CLogTransferServer(const CSimData& data, std::filesystem::path folder, CLoginThrottle& throttle,
                                       std::function<int64_t()> now, QObject* parent)
    : QObject(parent),
      m_data(data),
      m_folder(std::move(folder)),
      m_throttle(throttle),
      m_now(std::move(now)),
      m_parser(std::make_unique<CPacketParser>()),
      m_composer(std::make_unique<CRequestComposer>()) {}

CLogTransferServer::~CLogTransferServer() {
  for (auto& [id, session] : m_sessions) {
    QObject::disconnect(session->socket, nullptr, this, nullptr);
    session->socket->abort();
  }
}

bool CLogTransferServer::Listen(const QHostAddress& address, quint16 port, QString* error) {
  m_server = new QTcpServer(this);
  if (!m_server->listen(address, port)) {
    if (error) *error = QStringLiteral("port %1: %2").arg(port).arg(m_server->errorString());
    return false;
  }
  connect(m_server, &QTcpServer::newConnection, this, &CLogTransferServer::Accept);
  return true;
}

void CLogTransferServer::Close() {
  if (m_server) m_server->close();
  std::vector<uint64_t> ids;
  for (const auto& entry : m_sessions) ids.push_back(entry.first);
  for (uint64_t id : ids) Drop(id);
}

quint16 CLogTransferServer::Port() const { return m_server ? m_server->serverPort() : 0; }

std::vector<std::string> CLogTransferServer::ListFiles(const std::filesystem::path& folder, std::string_view startDay,
                                                       std::string_view endDay, log_transfer::Subtype subtype) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  std::error_code error;
  for (fs::directory_iterator days(folder, error), end; !error && days != end; days.increment(error)) {
    const std::string day = days->path().filename().string();
    // The entry's own type: a day folder that is a link is not one.
    if (!log_transfer::IsDayName(day) || day < startDay || day > endDay || !fs::is_directory(days->symlink_status()))
      continue;
    for (fs::recursive_directory_iterator item(days->path(), error), last; !error && item != last;
         item.increment(error)) {
      if (!fs::is_regular_file(item->symlink_status())) continue;
      const std::string inDay = item->path().lexically_relative(days->path()).generic_string();
      if (log_transfer::BelongsToSubtype(subtype, day, inDay)) files.push_back(day + '/' + inDay);
    }
    error.clear();
  }
  std::sort(files.begin(), files.end());
  return files;
}

void CLogTransferServer::Accept() {
  while (QTcpSocket* socket = m_server->nextPendingConnection()) {
    const std::string address = AddressKey(*socket);
    const auto open = std::count_if(m_sessions.begin(), m_sessions.end(),
                                    [&](const auto& entry) { return entry.second->address == address; });
    if (static_cast<size_t>(open) >= kMaxSessionsPerAddress) {
      qCInfo(lcSim).noquote()
          << QStringLiteral("log transfer: too many connections from %1").arg(QString::fromStdString(address));
      socket->abort();
      socket->deleteLater();
      continue;
    }
    socket->setParent(this);
    socket->setReadBufferSize(kReadAhead);
    auto session = std::make_unique<Session>();
    const uint64_t id = m_nextSession++;
    session->id = id;
    session->socket = socket;
    session->address = address;
    session->acceptedMs = m_now();
    session->progressMs = session->acceptedMs;
    connect(socket, &QTcpSocket::readyRead, this, [this, id] { Read(id); });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, id] {
      const auto found = m_sessions.find(id);
      if (found != m_sessions.end()) ScheduleTurn(*found->second);
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, id] {
      QMetaObject::invokeMethod(
          this, [this, id] { Drop(id); }, Qt::QueuedConnection);
    });
    m_sessions.emplace(id, std::move(session));
  }
}

void CLogTransferServer::Read(uint64_t id) {
  const auto found = m_sessions.find(id);
  if (found == m_sessions.end()) return;
  Session& session = *found->second;
  const QByteArray bytes = session.socket->readAll();
  if (session.answered || session.held || bytes.isEmpty()) return;
  // Only the request is kept: what follows it is never looked at.
  std::vector<uint8_t>& buffer = session.buffer;
  const size_t taken = std::min(static_cast<size_t>(bytes.size()), kMaxRequestWire - buffer.size());
  buffer.insert(buffer.end(), bytes.begin(), bytes.begin() + static_cast<qsizetype>(taken));
  if (buffer.size() < kPacketHeaderSize) return;
  const uint32_t length = ReadBodyLength(buffer.data());
  if (length <= log_transfer::kMaxRequestBytes) buffer.reserve(kPacketHeaderSize + length);
  // A bad header closes the connection; a request still arriving is not queued.
  size_t remaining = 0;
  if (m_parser->Feed(buffer.data(), std::min(buffer.size(), kPacketHeaderSize + length), remaining)) {
    Drop(id);
    return;
  }
  if (length > log_transfer::kMaxRequestBytes) {
    std::vector<uint8_t>().swap(buffer);
    session.answered = true;
    qCInfo(lcSim).noquote() << QStringLiteral("log transfer %1 refused: %2 bytes announced").arg(id).arg(length);
    Finish(session, 1, Ansi("请求过长"));
    return;
  }
  FieldList fields;
  const PacketHeader* header = m_parser->Pop(fields);
  if (!header) return;
  const bool request = header->m_dwType == log_transfer::kRequest;
  std::vector<uint8_t>().swap(buffer);
  if (!request) {
    session.answered = true;
    qCInfo(lcSim).noquote() << QStringLiteral("log transfer %1 refused").arg(id);
    Finish(session, 1, Ansi("不是日志传输请求"));
    return;
  }
  session.held = std::move(fields);
  Answer(session);
}

void CLogTransferServer::Answer(Session& session) {
  if (!session.held) return;
  const int64_t wait = m_throttle.AnswerAt(session.address) - m_now();
  if (wait > 0) {
    if (!session.heldTimerArmed) {
      session.heldTimerArmed = true;
      QTimer::singleShot(std::chrono::milliseconds(wait), this, [this, id = session.id] {
        const auto found = m_sessions.find(id);
        if (found == m_sessions.end()) return;
        found->second->heldTimerArmed = false;
        Answer(*found->second);
      });
    }
    return;
  }
  const FieldList request = std::move(*session.held);
  session.held.reset();
  session.answered = true;
  const std::string refusal = Check(session, request);
  if (!refusal.empty()) {
    qCInfo(lcSim).noquote() << QStringLiteral("log transfer %1 refused").arg(session.id);
    Finish(session, 1, refusal);
    return;
  }
  ScheduleTurn(session);
}

std::string CLogTransferServer::Check(Session& session, const FieldList& request) {
  auto text = [&](std::string_view key) {
    const std::string* value = FindField(key, request);
    return value ? *value : std::string();
  };
  const auto user = CheckUser(text("user"), text("digest"), m_data.Users(), session.socket->peerAddress().isLoopback());
  if (!user) {
    m_throttle.Failed(session.address, m_now());
    return Ansi("用户名或密码错误");
  }
  m_throttle.Succeeded(session.address);
  if (user->m_bReadLog != 1) return Ansi("该用户没有查看日志的权限");
  const std::string start = text("sdate");
  const std::string end = text("edate");
  log_transfer::Subtype subtype{};
  if (!log_transfer::IsDayName(start) || !log_transfer::IsDayName(end) ||
      !log_transfer::ParseSubtype(text("subtype"), subtype))
    return Ansi("日期或日志类型错误");
  session.files = ListFiles(m_folder, start, end, subtype);
  qCInfo(lcSim).noquote() << QStringLiteral("log transfer %1: %2 files of %3 to %4 for %5")
                                 .arg(session.id)
                                 .arg(session.files.size())
                                 .arg(QString::fromStdString(start), QString::fromStdString(end),
                                      QString::fromStdU16String(FromAnsi(user->GetUserName())));
  return {};
}

void CLogTransferServer::ScheduleTurn(Session& session) {
  if (session.turnScheduled || !session.answered || session.finished) return;
  session.turnScheduled = true;
  m_waitingTurns.push_back(session.id);
  if (m_turnsScheduled) return;
  m_turnsScheduled = true;
  // Queued, so that the command port's clients are served between two turns.
  QMetaObject::invokeMethod(
      this, [this] { RunTurns(); }, Qt::QueuedConnection);
}

void CLogTransferServer::RunTurns() {
  m_turnsScheduled = false;
  const auto deadline = std::chrono::steady_clock::now() + kTurnBudget;
  // Only the sessions waiting now: one that asks again meanwhile waits for the next turn.
  for (size_t due = m_waitingTurns.size(); due > 0 && !m_waitingTurns.empty(); --due) {
    const uint64_t id = m_waitingTurns.front();
    m_waitingTurns.pop_front();
    const auto found = m_sessions.find(id);
    if (found == m_sessions.end()) continue;
    found->second->turnScheduled = false;
    Pump(*found->second);
    if (std::chrono::steady_clock::now() >= deadline) break;
  }
  if (!m_waitingTurns.empty() && !m_turnsScheduled) {
    m_turnsScheduled = true;
    QMetaObject::invokeMethod(
        this, [this] { RunTurns(); }, Qt::QueuedConnection);
  }
}

void CLogTransferServer::Pump(Session& session) {
  if (!session.answered || session.finished) return;
  for (int coded = 0; coded < kTurnChunks && session.socket->bytesToWrite() < kRoomBytes; ++coded) {
    if (session.next == session.files.size()) {
      Finish(session, 0, {});
      return;
    }
    std::string packet;
    if (!NextChunk(session, packet)) return;
    session.socket->write(packet.data(), static_cast<qint64>(packet.size()));
  }
  // The socket's bytesWritten brings the next share once the program has taken some.
}

bool CLogTransferServer::NextChunk(Session& session, std::string& packet) {
  const std::string& name = session.files[session.next];
  if (!session.file) {
    // Nothing on the way may be a link, also one that took a name's place after the listing.
    session.file = OpenRegularFileBelow(OpenRoot(m_folder), name);
    session.offset = 0;
    if (!session.file) {
      Finish(session, 1, Ansi("无法读取 ") + Ansi(name));
      return false;
    }
  }
  // One byte more than a chunk tells whether the file goes on.
  std::vector<char> bytes(log_transfer::kChunkBytes + 1);
  const ssize_t read = ::pread(session.file.Get(), bytes.data(), bytes.size(), static_cast<off_t>(session.offset));
  if (read < 0) {
    Finish(session, 1, Ansi("无法读取 ") + Ansi(name));
    return false;
  }
  const bool last = static_cast<size_t>(read) <= log_transfer::kChunkBytes;
  const size_t count = std::min(static_cast<size_t>(read), log_transfer::kChunkBytes);
  FieldList fields;
  AddStringField("path", Ansi(name), fields);
  AddInt64Field("offset", static_cast<int64_t>(session.offset), fields);
  AddStringField("data", QByteArray(bytes.data(), static_cast<qsizetype>(count)).toBase64().toStdString(), fields);
  AddIntField("last", last ? 1 : 0, fields);
  if (m_composer->PackMessage(fields, packet, log_transfer::kChunk) == 0) {
    Finish(session, 1, Ansi("无法发送 ") + Ansi(name));
    return false;
  }
  session.offset += static_cast<uint64_t>(count);
  if (last) {
    session.file.Close();
    ++session.next;
  }
  return true;
}

void CLogTransferServer::Finish(Session& session, int code, const std::string& text) {
  session.finished = true;
  session.file.Close();
  FieldList fields;
  AddIntField("code", code, fields);
  AddStringField("text", text, fields);
  std::string packet;
  if (m_composer->PackMessage(fields, packet, log_transfer::kResult) != 0)
    session.socket->write(packet.data(), static_cast<qint64>(packet.size()));
  // Closes once everything written has gone out.
  session.socket->disconnectFromHost();
}

void CLogTransferServer::CheckTimeouts() {
  const int64_t now = m_now();
  std::vector<uint64_t> late;
  for (auto& [id, entry] : m_sessions) {
    Session& session = *entry;
    // What waits in the socket and what the network has not delivered yet.
    int inNetwork = 0;
    if (::ioctl(static_cast<int>(session.socket->socketDescriptor()), SIOCOUTQ, &inNetwork) != 0) inNetwork = 0;
    const bool waiting = session.socket->bytesToWrite() > 0 || inNetwork > 0;
    // The bytes that have reached the program: the system's send buffer keeps taking ours long after the
    // program has stopped reading, so only these tell that it reads.
    uint64_t acked = session.acked;
    tcp_info info{};
    socklen_t size = sizeof info;
    if (::getsockopt(static_cast<int>(session.socket->socketDescriptor()), IPPROTO_TCP, TCP_INFO, &info, &size) == 0 &&
        size >= offsetof(tcp_info, tcpi_bytes_received))
      acked = info.tcpi_bytes_acked;
    if (!waiting || acked != session.acked) session.progressMs = now;
    session.acked = acked;
    if (!session.answered && !session.held && now - session.acceptedMs >= kRequestTimeoutMs)
      late.push_back(id);
    else if (waiting && now - session.progressMs >= kStallTimeoutMs)
      late.push_back(id);
    else if (session.held)
      Answer(session);
  }
  for (uint64_t id : late) {
    qCInfo(lcSim).noquote() << QStringLiteral("log transfer %1: closed, past its time").arg(id);
    // Reset rather than closed: what waits unread for the program is let go at once, not kept by the system.
    const linger reset{1, 0};
    ::setsockopt(static_cast<int>(m_sessions[id]->socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset,
                 sizeof reset);
    Drop(id);
  }
}

void CLogTransferServer::Drop(uint64_t id) {
  const auto found = m_sessions.find(id);
  if (found == m_sessions.end()) return;
  QTcpSocket* socket = found->second->socket;
  QObject::disconnect(socket, nullptr, this, nullptr);
  socket->abort();
  socket->deleteLater();
  m_sessions.erase(found);
  TrimSoon();
}

void CLogTransferServer::TrimSoon() {
#ifdef __GLIBC__
  if (m_trimScheduled) return;
  m_trimScheduled = true;
  QTimer::singleShot(kTrimDelay, this, [this] {
    m_trimScheduled = false;
    ::malloc_trim(0);
  });
#endif
}
