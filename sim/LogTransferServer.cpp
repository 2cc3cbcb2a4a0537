#include "sim/LogTransferServer.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <fstream>
#include <system_error>

#include "common/AnsiCodec.h"
#include "common/PurViewManager.h"
#include "link/PacketParser.h"
#include "link/RequestComposer.h"
#include "sim/SimData.h"
#include "sim/SimLogin.h"

Q_DECLARE_LOGGING_CATEGORY(lcSim)

namespace {

// Chunks wait in the socket's queue only up to this much; the rest is read from disk as the program reads.
constexpr qint64 kQueuedBytes = 1 << 20;

std::string Ansi(std::string_view utf8) { return ToAnsi(FromUtf8(utf8)); }

}  // namespace

struct CLogTransferServer::Session {
  uint64_t id = 0;
  QTcpSocket* socket = nullptr;  // a child of the server
  std::vector<uint8_t> buffer;
  CPacketParser parser;
  CRequestComposer composer;
  bool answered = false;  // the request has been taken; nothing more is read
  bool finished = false;  // the result has gone out
  std::vector<std::string> files;
  size_t next = 0;  // the file being sent
  std::ifstream file;
  uint64_t offset = 0;
};

CLogTransferServer::CLogTransferServer(const CSimData& data, std::filesystem::path folder, QObject* parent)
    : QObject(parent), m_data(data), m_folder(std::move(folder)) {}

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
    if (!log_transfer::IsDayName(day) || day < startDay || day > endDay || !days->is_directory(error)) continue;
    for (fs::recursive_directory_iterator item(days->path(), error), last; !error && item != last;
         item.increment(error)) {
      if (!item->is_regular_file(error) || item->is_symlink(error)) continue;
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
    socket->setParent(this);
    auto session = std::make_unique<Session>();
    const uint64_t id = m_nextSession++;
    session->id = id;
    session->socket = socket;
    connect(socket, &QTcpSocket::readyRead, this, [this, id] { Read(id); });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, id] {
      const auto found = m_sessions.find(id);
      if (found != m_sessions.end()) Pump(*found->second);
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, id] {
      QMetaObject::invokeMethod(
          this, [this, id] { Drop(id); }, Qt::QueuedConnection);
    });
    QTimer::singleShot(kRequestTimeoutMs, this, [this, id] {
      const auto found = m_sessions.find(id);
      if (found != m_sessions.end() && !found->second->answered) Drop(id);
    });
    m_sessions.emplace(id, std::move(session));
  }
}

void CLogTransferServer::Read(uint64_t id) {
  const auto found = m_sessions.find(id);
  if (found == m_sessions.end()) return;
  Session& session = *found->second;
  const QByteArray bytes = session.socket->readAll();
  if (session.answered) return;
  session.buffer.insert(session.buffer.end(), bytes.begin(), bytes.end());
  size_t remaining = 0;
  if (session.parser.Feed(session.buffer.data(), session.buffer.size(), remaining)) {
    Drop(id);
    return;
  }
  session.buffer.resize(remaining);
  FieldList fields;
  const PacketHeader* header = session.parser.Pop(fields);
  if (!header) return;
  session.answered = true;
  const std::string refusal = header->m_dwType == log_transfer::kRequest ? Check(session, fields) : "不是日志传输请求";
  if (!refusal.empty()) {
    qCInfo(lcSim).noquote() << QStringLiteral("log transfer %1 refused").arg(id);
    Finish(session, 1, refusal);
    return;
  }
  Pump(session);
}

std::string CLogTransferServer::Check(Session& session, const FieldList& request) {
  auto text = [&](std::string_view key) {
    const std::string* value = FindField(key, request);
    return value ? *value : std::string();
  };
  const auto user = CheckUser(text("user"), text("digest"), m_data.Users(), session.socket->peerAddress().isLoopback());
  if (!user) return Ansi("用户名或密码错误");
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

void CLogTransferServer::Pump(Session& session) {
  if (!session.answered || session.finished) return;
  std::vector<char> bytes(log_transfer::kChunkBytes);
  while (session.socket->bytesToWrite() < kQueuedBytes) {
    if (session.next == session.files.size()) {
      Finish(session, 0, {});
      return;
    }
    const std::string& name = session.files[session.next];
    if (!session.file.is_open()) {
      session.file.open(m_folder / name, std::ios::binary);
      session.offset = 0;
      if (!session.file) {
        Finish(session, 1, Ansi("无法读取 ") + Ansi(name));
        return;
      }
    }
    session.file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const auto count = static_cast<size_t>(session.file.gcount());
    const bool last = session.file.peek() == std::char_traits<char>::eof();
    FieldList fields;
    AddStringField("path", Ansi(name), fields);
    AddInt64Field("offset", static_cast<int64_t>(session.offset), fields);
    AddStringField("data", QByteArray(bytes.data(), static_cast<qsizetype>(count)).toBase64().toStdString(), fields);
    AddIntField("last", last ? 1 : 0, fields);
    std::string packet;
    if (session.composer.PackMessage(fields, packet, log_transfer::kChunk) == 0) {
      Finish(session, 1, Ansi("无法发送 ") + Ansi(name));
      return;
    }
    session.socket->write(packet.data(), static_cast<qint64>(packet.size()));
    session.offset += count;
    if (last) {
      session.file.close();
      session.file.clear();
      ++session.next;
    }
  }
}

void CLogTransferServer::Finish(Session& session, int code, const std::string& text) {
  session.finished = true;
  FieldList fields;
  AddIntField("code", code, fields);
  AddStringField("text", text, fields);
  std::string packet;
  if (session.composer.PackMessage(fields, packet, log_transfer::kResult) != 0)
    session.socket->write(packet.data(), static_cast<qint64>(packet.size()));
  // Closes once everything written has gone out.
  session.socket->disconnectFromHost();
}

void CLogTransferServer::Drop(uint64_t id) {
  const auto found = m_sessions.find(id);
  if (found == m_sessions.end()) return;
  QTcpSocket* socket = found->second->socket;
  QObject::disconnect(socket, nullptr, this, nullptr);
  socket->abort();
  socket->deleteLater();
  m_sessions.erase(found);
}
