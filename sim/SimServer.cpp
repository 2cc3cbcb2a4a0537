#include "sim/SimServer.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "common/AnsiCodec.h"
#include "common/PurViewManager.h"
#include "common/XMLparse/XmlElement.h"
#include "link/MessageTypes.h"
#include "link/PacketHeader.h"
#include "link/PacketParser.h"
#include "sim/SimData.h"

Q_LOGGING_CATEGORY(lcSim, "lanwarden.sim")

namespace {

// A connection that keeps guessing is dropped; the console logs in anew on a new connection.
constexpr int kMaxFailedLogins = 5;

// Digests are compared without an early exit.
bool SameDigest(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

QString Wide(std::string_view ansi) { return QString::fromStdU16String(FromAnsi(ansi)); }

CSimServer::Outcome OutcomeOf(CSimHandlers::Result result) {
  switch (result) {
    case CSimHandlers::Result::kHandled:
      return CSimServer::Outcome::kHandled;
    case CSimHandlers::Result::kRefused:
      return CSimServer::Outcome::kRefused;
    default:
      return CSimServer::Outcome::kIgnored;
  }
}

}  // namespace

struct CSimServer::Connection {
  uint64_t id = 0;
  Link link = Link::kCommand;
  QTcpSocket* socket = nullptr;  // a child of the server
  uint16_t peerPort = 0;
  std::vector<uint8_t> buffer;
  CPacketParser parser;
  bool closing = false;
  // Command connections: the user who logged in on it.
  std::shared_ptr<const CPurViewManager> user;
  int failedLogins = 0;
  // Event connections: the command connection and user id that registered it.
  uint64_t session = 0;
  int32_t sessionUser = -1;
};

CSimServer::CSimServer(std::unique_ptr<CSimData> data, Options options, QObject* parent)
    : QObject(parent),
      data_(std::move(data)),
      options_(options),
      handlers_(*data_, composer_),
      liveMaker_(options.seed) {}

CSimServer::~CSimServer() {
  for (auto& [id, connection] : connections_) {
    QObject::disconnect(connection->socket, nullptr, this, nullptr);
    connection->socket->abort();
  }
}

void CSimServer::Run(const std::function<void()>& fn) {
  if (QThread::currentThread() == thread())
    fn();
  else
    QMetaObject::invokeMethod(this, fn, Qt::BlockingQueuedConnection);
}

bool CSimServer::Start(QString* error) {
  bool started = false;
  Run([&] {
    commandServer_ = new QTcpServer(this);
    eventServer_ = new QTcpServer(this);
    for (auto [server, port, link] : {std::tuple{commandServer_, options_.commandPort, Link::kCommand},
                                      std::tuple{eventServer_, options_.eventPort, Link::kEvent}}) {
      if (!server->listen(options_.listen, port)) {
        if (error) *error = QStringLiteral("port %1: %2").arg(port).arg(server->errorString());
        commandServer_->close();
        eventServer_->close();
        return;
      }
      connect(server, &QTcpServer::newConnection, this, [this, server = server, link = link] { Accept(server, link); });
    }
    commandPort_ = commandServer_->serverPort();
    eventPort_ = eventServer_->serverPort();
    liveTimer_ = new QTimer(this);
    connect(liveTimer_, &QTimer::timeout, this, &CSimServer::LiveTick);
    started = true;
  });
  if (started) SetLiveRate(options_.liveRate);
  return started;
}

void CSimServer::Stop() {
  Run([this] {
    if (liveTimer_) liveTimer_->stop();
    if (commandServer_) commandServer_->close();
    if (eventServer_) eventServer_->close();
    std::vector<uint64_t> ids;
    for (const auto& entry : connections_) ids.push_back(entry.first);
    for (uint64_t id : ids) Close(id);
  });
}

void CSimServer::Accept(QTcpServer* server, Link link) {
  while (QTcpSocket* socket = server->nextPendingConnection()) {
    socket->setParent(this);
    auto connection = std::make_unique<Connection>();
    const uint64_t id = nextConnection_++;
    connection->id = id;
    connection->link = link;
    connection->socket = socket;
    connection->peerPort = socket->peerPort();
    connect(socket, &QTcpSocket::readyRead, this, [this, id] {
      auto found = connections_.find(id);
      if (found != connections_.end()) Receive(*found->second);
    });
    // Removed later, never inside a handler that still uses the connection.
    connect(socket, &QTcpSocket::disconnected, this, [this, id] {
      QMetaObject::invokeMethod(
          this, [this, id] { Close(id); }, Qt::QueuedConnection);
    });
    qCInfo(lcSim).noquote() << QStringLiteral("connection %1 on the %2 port from %3:%4")
                                   .arg(id)
                                   .arg(link == Link::kCommand ? "command" : "event")
                                   .arg(socket->peerAddress().toString())
                                   .arg(socket->peerPort());
    connections_.emplace(id, std::move(connection));
  }
}

void CSimServer::Close(uint64_t id) {
  auto found = connections_.find(id);
  if (found == connections_.end()) return;
  QTcpSocket* socket = found->second->socket;
  QObject::disconnect(socket, nullptr, this, nullptr);
  socket->abort();
  socket->deleteLater();
  connections_.erase(found);
  qCInfo(lcSim).noquote() << QStringLiteral("connection %1 closed").arg(id);
}

void CSimServer::Receive(Connection& connection) {
  const QByteArray bytes = connection.socket->readAll();
  connection.buffer.insert(connection.buffer.end(), bytes.begin(), bytes.end());
  size_t remaining = 0;
  const bool lost = connection.parser.Feed(connection.buffer.data(), connection.buffer.size(), remaining);
  connection.buffer.resize(lost ? 0 : remaining);
  FieldList fields;
  while (!connection.closing && connection.parser.HasMessages() > 0) {
    if (const PacketHeader* popped = connection.parser.Pop(fields)) {
      const PacketHeader header = *popped;
      Dispatch(connection, header, fields);
    }
  }
  // A stream whose framing is lost cannot be read on.
  if (lost || connection.closing) {
    const uint64_t id = connection.id;
    QMetaObject::invokeMethod(
        this, [this, id] { Close(id); }, Qt::QueuedConnection);
  }
}

bool CSimServer::CarriesUser(uint32_t type, const PacketHeader& header, int32_t userId) const {
  const auto id = static_cast<uint32_t>(userId);
  if (CSimHandlers::IsSessionCommand(type)) return header.m_dwService == id;
  if (CSimHandlers::IsDirectPack(type)) return true;  // these carry no user id at all
  return header.m_dwService == 1 && header.AccountWord(0) == id;
}

void CSimServer::Dispatch(Connection& connection, const PacketHeader& header, const FieldList& fields) {
  const uint32_t type = header.m_dwType;
  if (connection.link == Link::kEvent) {
    Log(connection, type, type == MSG_EVENT_REGISTER ? Register(connection, header) : Outcome::kIgnored);
    return;
  }
  if (type == MSG_LOGIN) {
    Log(connection, type, Login(connection, fields));
    return;
  }
  if (!connection.user || !CarriesUser(type, header, connection.user->m_nUserId)) {
    Log(connection, type, Outcome::kRefused);
    return;
  }
  CSimHandlers::Replies replies;
  const auto user = connection.user;  // a handler may replace the users, never this session's record
  Log(connection, type, OutcomeOf(handlers_.Handle(type, fields, *user, replies)));
  for (const auto& packet : replies.toSender) Send(connection, packet);
  if (!replies.toSessions.empty()) {
    for (auto& [id, session] : connections_) {
      if (session->link != Link::kCommand || !session->user) continue;
      for (const auto& packet : replies.toSessions) Send(*session, packet);
    }
  }
}

CSimServer::Outcome CSimServer::Login(Connection& connection, const FieldList& fields) {
  const std::string* xml = FindField("xml", fields);
  const auto element = xml ? XmlParseBytes(xml->data(), xml->size()) : nullptr;
  CPurViewManager claimed;
  std::shared_ptr<CPurViewManager> stored;
  bool accepted = element && claimed.FromXml(element.get()) && !claimed.GetUserName().empty() &&
                  data_->Users().FindByName(claimed.GetUserName(), stored) &&
                  SameDigest(claimed.GetPassword(), stored->GetPassword());
  // The empty password is good only on the server's own machine, as the login dialog says.
  if (accepted && stored->GetPassword() == PasswordDigest("") && !connection.socket->peerAddress().isLoopback())
    accepted = false;
  if (!accepted) {
    connection.user.reset();
    Send(connection, handlers_.LoginRefused());
    qCInfo(lcSim).noquote() << QStringLiteral("connection %1: login refused").arg(connection.id);
    if (++connection.failedLogins >= kMaxFailedLogins) connection.closing = true;
    return Outcome::kRefused;
  }
  connection.user = std::make_shared<const CPurViewManager>(*stored);
  Send(connection, handlers_.LoginAccepted(*stored));
  qCInfo(lcSim).noquote() << QStringLiteral("connection %1: %2 logged in (user id %3)")
                                 .arg(connection.id)
                                 .arg(Wide(stored->GetUserName()))
                                 .arg(stored->m_nUserId);
  return Outcome::kHandled;
}

CSimServer::Outcome CSimServer::Register(Connection& connection, const PacketHeader& header) {
  if (header.m_dwService != 1) return Outcome::kRefused;
  const auto userId = static_cast<int32_t>(header.AccountWord(0));
  // Only a user logged in from the same machine may take the live records.
  const Connection* session = nullptr;
  for (const auto& [id, candidate] : connections_) {
    if (candidate->link == Link::kCommand && candidate->user && candidate->user->m_nUserId == userId &&
        candidate->socket->peerAddress().isEqual(connection.socket->peerAddress())) {
      session = candidate.get();
    }
  }
  if (!session) {
    qCInfo(lcSim).noquote() << QStringLiteral("connection %1: registration refused").arg(connection.id);
    return Outcome::kRefused;
  }
  connection.session = session->id;
  connection.sessionUser = userId;
  qCInfo(lcSim).noquote()
      << QStringLiteral("connection %1: live records for user id %2").arg(connection.id).arg(userId);
  return Outcome::kHandled;
}

const CSimServer::Connection* CSimServer::SessionOf(const Connection& connection) const {
  if (connection.link != Link::kEvent || connection.session == 0) return nullptr;
  auto found = connections_.find(connection.session);
  if (found == connections_.end() || !found->second->user || found->second->user->m_nUserId != connection.sessionUser) {
    return nullptr;
  }
  return found->second.get();
}

bool CSimServer::MaySee(const Connection& connection, int32_t group) const {
  const Connection* session = SessionOf(connection);
  if (!session) return false;
  const int32_t limit = session->user->m_nOPGid;
  return limit == -1 || limit == group;
}

void CSimServer::Log(const Connection& connection, uint32_t type, Outcome outcome) {
  {
    std::lock_guard<std::mutex> hold(logLock_);
    log_.push_back(LogEntry{connection.id, connection.peerPort, connection.link, type, outcome});
  }
  emit RequestLogged(connection.id, type);
}

void CSimServer::Send(Connection& connection, const std::string& packet) {
  if (packet.empty() || connection.socket->state() != QAbstractSocket::ConnectedState) return;
  connection.socket->write(packet.data(), static_cast<qint64>(packet.size()));
}

std::vector<CSimServer::LogEntry> CSimServer::RequestLog() const {
  std::lock_guard<std::mutex> hold(logLock_);
  return log_;
}

std::vector<uint32_t> CSimServer::RequestTypes(uint16_t peerPort, Link link) const {
  std::lock_guard<std::mutex> hold(logLock_);
  std::vector<uint32_t> types;
  for (const auto& entry : log_) {
    if (entry.peerPort == peerPort && entry.link == link) types.push_back(entry.type);
  }
  return types;
}

void CSimServer::ClearRequestLog() {
  std::lock_guard<std::mutex> hold(logLock_);
  log_.clear();
}

bool CSimServer::PushLiveRecord(uint32_t kind) {
  bool pushed = false;
  Run([&] { pushed = PushLive(kind, LiveMachines()); });
  return pushed;
}

std::vector<CMachineItem*> CSimServer::LiveMachines() const {
  std::vector<CMachineItem*> machines = data_->ActiveMachines();
  std::vector<CMachineItem*> online;
  std::copy_if(machines.begin(), machines.end(), std::back_inserter(online),
               [](const CMachineItem* machine) { return machine->m_nOnline == 1; });
  return online.empty() ? machines : online;
}

bool CSimServer::PushLive(uint32_t kind, const std::vector<CMachineItem*>& machines) {
  LiveRecord record;
  if (!liveMaker_.Make(kind, machines, record)) return false;
  if (kind == MSG_LOG_WEB) {
    if (CMachineItem* machine = data_->FindActiveByIp(record.ip)) ++machine->GetOwnRule().m_stats.m_nClickCount;
  }
  std::string packet;
  if (PackLiveRecord(composer_, record, packet) == 0) return false;
  for (auto& [id, connection] : connections_) {
    if (MaySee(*connection, record.group)) Send(*connection, packet);
  }
  return true;
}

void CSimServer::PushEvent(const std::string& packet) {
  Run([&] {
    for (auto& [id, connection] : connections_) {
      if (SessionOf(*connection)) Send(*connection, packet);
    }
  });
}

void CSimServer::SendToSessions(const std::string& packet) {
  Run([&] {
    for (auto& [id, connection] : connections_) {
      if (connection->link == Link::kCommand && connection->user) Send(*connection, packet);
    }
  });
}

void CSimServer::CloseConnections() {
  Run([this] {
    for (auto& [id, connection] : connections_) connection->socket->disconnectFromHost();
  });
}

void CSimServer::SetLiveRate(double rate) {
  Run([this, rate] {
    options_.liveRate = rate;
    if (!liveTimer_) return;
    if (!(rate > 0)) {
      liveTimer_->stop();
      return;
    }
    liveTimer_->start(std::max(1, static_cast<int>(1000.0 / rate)));
  });
}

void CSimServer::WithData(const std::function<void(CSimData&)>& fn) {
  Run([&] { fn(*data_); });
}

void CSimServer::LiveTick() {
  const bool anyone = std::any_of(connections_.begin(), connections_.end(),
                                  [this](const auto& entry) { return SessionOf(*entry.second) != nullptr; });
  if (!anyone) return;
  const auto machines = LiveMachines();
  // Short periods cannot be timed finely, so a tick may carry several records.
  const auto count = std::max<long>(1, std::lround(options_.liveRate * liveTimer_->interval() / 1000.0));
  for (long i = 0; i < count; ++i) PushLive(liveMaker_.NextKind(), machines);
}
