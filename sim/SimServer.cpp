#include "sim/SimServer.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "common/AnsiCodec.h"
#include "common/PurViewManager.h"
#include "common/XMLparse/XmlElement.h"
#include "link/MessageTypes.h"
#include "link/PacketHeader.h"
#include "link/PacketParser.h"
#include "sim/DemoDays.h"
#include "sim/LogTransferServer.h"
#include "sim/SimData.h"
#include "sim/SimLogin.h"

Q_LOGGING_CATEGORY(lcSim, "lanwarden.sim")

namespace {

// A connection that keeps guessing is dropped; the console logs in anew on a new connection.
constexpr int kMaxFailedLogins = 5;
// A connection's share of one event-loop turn: so many requests, bytes or milliseconds, whichever ends first.
constexpr int kTurnRequests = 32;
constexpr qint64 kTurnBytes = 64 * 1024;
constexpr int64_t kTurnMs = 5;
// What the socket reads ahead of us; beyond it the client's sends wait in the network.
constexpr qint64 kReadAhead = 256 * 1024;
// A connection being closed after its last packet waits this long for the client to read it.
constexpr int64_t kCloseLingerMs = 5'000;
constexpr int kCheckPeriodMs = 1'000;

int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The failed-login count of a client is kept by its address.
std::string AddressKey(const QTcpSocket& socket) { return socket.peerAddress().toString().toStdString(); }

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
  std::string address;
  int64_t acceptedMs = 0;
  std::vector<uint8_t> buffer;  // the start of a packet whose rest has not arrived
  int64_t partialSinceMs = -1;  // when that packet's first bytes arrived; -1 with an empty buffer
  CPacketParser parser;
  bool turnScheduled = false;
  // A login that waits for its address's delay, and whether a timer will look at it again.
  std::optional<std::pair<PacketHeader, FieldList>> heldLogin;
  bool heldTimerArmed = false;
  bool closing = false;  // nothing more is read or answered
  int64_t closingSinceMs = -1;
  bool dropped = false;  // Close is on its way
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
      liveMaker_(options.seed),
      m_throttle(options.loginDelayMs) {
  connect(this, &CSimServer::CallsWaiting, this, &CSimServer::RunWaitingCalls, Qt::QueuedConnection);
}

CSimServer::~CSimServer() {
  for (auto& [id, connection] : connections_) {
    QObject::disconnect(connection->socket, nullptr, this, nullptr);
    connection->socket->abort();
  }
}

struct CSimServer::WaitingCall {
  const std::function<void()>* fn;
  bool done = false;
};

void CSimServer::Run(const std::function<void()>& fn) {
  if (QThread::currentThread() == thread()) {
    fn();
    return;
  }
  WaitingCall call{&fn};
  std::unique_lock hold(m_callLock);
  m_waitingCalls.push_back(&call);
  emit CallsWaiting(QPrivateSignal());
  m_callDone.wait(hold, [&] { return call.done; });
}

void CSimServer::RunWaitingCalls() {
  std::unique_lock hold(m_callLock);
  while (!m_waitingCalls.empty()) {
    WaitingCall* call = m_waitingCalls.front();
    m_waitingCalls.pop_front();
    hold.unlock();
    (*call->fn)();
    hold.lock();
    call->done = true;
  }
  m_callDone.notify_all();
}

int64_t CSimServer::Now() const { return options_.clock ? options_.clock() : SteadyMs(); }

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
    if (!options_.logFolder.empty() && !StartLogPort(error)) {
      commandServer_->close();
      eventServer_->close();
      return;
    }
    liveTimer_ = new QTimer(this);
    connect(liveTimer_, &QTimer::timeout, this, &CSimServer::LiveTick);
    m_checkTimer = new QTimer(this);
    connect(m_checkTimer, &QTimer::timeout, this, &CSimServer::CheckTimeouts);
    m_checkTimer->start(kCheckPeriodMs);
    started = true;
  });
  if (started) SetLiveRate(options_.liveRate);
  return started;
}

bool CSimServer::StartLogPort(QString* error) {
  std::string failed;
  if (!WriteDemoDays(*data_, options_.logFolder, LastSevenDays(), options_.seed, &failed)) {
    if (error) *error = QStringLiteral("cannot write the log folder: %1").arg(QString::fromStdString(failed));
    return false;
  }
  data_->Settings().m_General.LogPath = FromUtf8(options_.logFolder.string());
  // One count of failed logins per client address for both ports.
  m_logServer = new CLogTransferServer(
      *data_, options_.logFolder, m_throttle, [this] { return Now(); }, this);
  if (!m_logServer->Listen(options_.listen, options_.logPort, error)) return false;
  m_logPort = m_logServer->Port();
  return true;
}

void CSimServer::Stop() {
  Run([this] {
    if (m_logServer) m_logServer->Close();
    if (liveTimer_) liveTimer_->stop();
    if (m_checkTimer) m_checkTimer->stop();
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
    connection->address = AddressKey(*socket);
    connection->acceptedMs = Now();
    socket->setReadBufferSize(kReadAhead);
    connect(socket, &QTcpSocket::readyRead, this, [this, id] {
      auto found = connections_.find(id);
      if (found != connections_.end()) ScheduleTurn(*found->second);
    });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, id] {
      auto found = connections_.find(id);
      if (found != connections_.end() && found->second->closing && !found->second->dropped)
        CloseAfterSending(*found->second);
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

void CSimServer::ScheduleTurn(Connection& connection) {
  if (connection.turnScheduled) return;
  connection.turnScheduled = true;
  // Queued, so that the sockets of other clients are served before this one's next share.
  QMetaObject::invokeMethod(
      this, [this, id = connection.id] { Turn(id); }, Qt::QueuedConnection);
}

void CSimServer::Turn(uint64_t id) {
  auto found = connections_.find(id);
  if (found == connections_.end()) return;
  Connection& connection = *found->second;
  connection.turnScheduled = false;
  if (connection.closing) {
    connection.socket->readAll();  // the client may still send while its last packet goes out
    return;
  }
  bool read = false;
  const int64_t endMs = SteadyMs() + kTurnMs;
  for (int answered = 0; answered < kTurnRequests && !connection.closing && SteadyMs() < endMs;) {
    if (!connection.heldLogin && connection.parser.HasMessages() == 0) {
      if (read || !ReadShare(connection)) break;
      read = true;
      continue;
    }
    if (!Step(connection)) return;
    ++answered;
  }
  if (!connection.closing && (connection.parser.HasMessages() > 0 || connection.socket->bytesAvailable() > 0))
    ScheduleTurn(connection);
}

bool CSimServer::ReadShare(Connection& connection) {
  // The buffer holds at most one unfinished packet, which is shorter than one legal packet.
  const size_t held = connection.buffer.size();
  connection.buffer.resize(held + kTurnBytes);
  const qint64 count = connection.socket->read(reinterpret_cast<char*>(connection.buffer.data() + held), kTurnBytes);
  connection.buffer.resize(held + std::max<qint64>(count, 0));
  if (count <= 0) return false;
  const size_t queued = connection.parser.HasMessages();
  size_t remaining = 0;
  if (connection.parser.Feed(connection.buffer.data(), connection.buffer.size(), remaining)) {
    // A stream whose framing is lost cannot be read on.
    connection.buffer.clear();
    Drop(connection, "unreadable packet header");
    return false;
  }
  connection.buffer.resize(remaining);
  if (remaining == 0)
    connection.partialSinceMs = -1;
  else if (connection.partialSinceMs < 0 || connection.parser.HasMessages() > queued)
    connection.partialSinceMs = Now();  // a new packet has begun
  return true;
}

bool CSimServer::Step(Connection& connection) {
  if (!connection.heldLogin) {
    FieldList fields;
    const PacketHeader* popped = connection.parser.Pop(fields);
    if (!popped) return true;
    if (connection.link != Link::kCommand || popped->m_dwType != MSG_LOGIN) {
      Dispatch(connection, *popped, fields);
      return true;
    }
    connection.heldLogin.emplace(*popped, std::move(fields));
  }
  const int64_t wait = m_throttle.AnswerAt(connection.address) - Now();
  if (wait > 0) {
    if (!connection.heldTimerArmed) {
      connection.heldTimerArmed = true;
      QTimer::singleShot(std::chrono::milliseconds(wait), this, [this, id = connection.id] {
        auto found = connections_.find(id);
        if (found == connections_.end()) return;
        found->second->heldTimerArmed = false;
        ScheduleTurn(*found->second);
      });
    }
    return false;
  }
  const auto login = std::move(*connection.heldLogin);
  connection.heldLogin.reset();
  Dispatch(connection, login.first, login.second);
  return true;
}

void CSimServer::CheckTimeouts() {
  Run([this] {
    const int64_t now = Now();
    m_throttle.Forget(now);
    if (m_logServer) m_logServer->CheckTimeouts();
    for (auto& [id, connection] : connections_) {
      Connection& c = *connection;
      if (c.dropped) continue;
      if (c.closing) {
        if (now - c.closingSinceMs > kCloseLingerMs) Drop(c, "its last packet was not read");
        continue;
      }
      const bool admitted = c.link == Link::kCommand ? c.user != nullptr : c.session != 0;
      // Bytes not read yet are the server's delay, not the client's.
      const bool stalled = c.partialSinceMs >= 0 && c.socket->bytesAvailable() == 0 && !c.turnScheduled;
      if (!admitted && now - c.acceptedMs >= options_.loginTimeoutMs)
        Drop(c, "not logged in in time");
      else if (stalled && now - c.partialSinceMs >= options_.packetTimeoutMs)
        Drop(c, "a packet was not completed in time");
      else if (c.heldLogin)
        ScheduleTurn(c);
    }
  });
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
    const Outcome outcome = type == MSG_EVENT_REGISTER ? Register(connection, header) : Outcome::kIgnored;
    Log(connection, type, outcome);
    // The registration has no answer: a refused one is closed at once, so that the console can say so.
    if (outcome == Outcome::kRefused) CloseAfterSending(connection);
    return;
  }
  if (type == MSG_LOGIN) {
    // Logged before the answer leaves, so that a client that has its answer finds its request in the log.
    std::string answer;
    const Outcome outcome = Login(connection, fields, answer);
    Log(connection, type, outcome);
    Send(connection, answer);
    if (outcome == Outcome::kRefused && connection.failedLogins >= kMaxFailedLogins) CloseAfterSending(connection);
    return;
  }
  if (!connection.user || !CarriesUser(type, header, connection.user->m_nUserId)) {
    Log(connection, type, Outcome::kRefused);
    return;
  }
  // A client that does not take its replies gets no more of them.
  if (Backlogged(connection)) return;
  CSimHandlers::Replies replies;
  // A split reply goes out packet by packet while it is coded; the one in hand waits for the log entry, so
  // that a client that has the whole reply finds its request in the log.
  std::string inHand;
  replies.sendNow = [this, &connection, &inHand](std::string&& packet) {
    Send(connection, inHand);
    inHand = std::move(packet);
  };
  const auto user = connection.user;  // a handler may replace the users, never this session's record
  Log(connection, type, OutcomeOf(handlers_.Handle(type, fields, *user, replies)));
  Send(connection, inHand);
  for (const auto& packet : replies.toSender) Send(connection, packet);
  if (!replies.toSessions.empty()) {
    for (auto& [id, session] : connections_) {
      if (session->link != Link::kCommand || !session->user) continue;
      for (const auto& packet : replies.toSessions) Push(*session, packet);
    }
  }
}

CSimServer::Outcome CSimServer::Login(Connection& connection, const FieldList& fields, std::string& answer) {
  const auto stored = CheckLogin(fields, data_->Users(), connection.socket->peerAddress().isLoopback());
  if (!stored) {
    connection.user.reset();
    answer = handlers_.LoginRefused();
    m_throttle.Failed(connection.address, Now());
    qCInfo(lcSim).noquote() << QStringLiteral("connection %1: login refused").arg(connection.id);
    ++connection.failedLogins;
    return Outcome::kRefused;
  }
  m_throttle.Succeeded(connection.address);
  connection.user = std::make_shared<const CPurViewManager>(*stored);
  answer = handlers_.LoginAccepted(*stored);
  qCInfo(lcSim).noquote() << QStringLiteral("connection %1: %2 logged in (user id %3)")
                                 .arg(connection.id)
                                 .arg(Wide(stored->GetUserName()))
                                 .arg(stored->m_nUserId);
  return Outcome::kHandled;
}

CSimServer::Outcome CSimServer::Register(Connection& connection, const PacketHeader& header) {
  if (header.m_dwService != 1 || connection.session != 0) return Outcome::kRefused;
  const auto userId = static_cast<int32_t>(header.AccountWord(0));
  // The registration carries only the user id: it is taken by a command session of that user from the same
  // machine that has no event connection yet.
  const auto taken = [this](uint64_t session) {
    return std::any_of(connections_.begin(), connections_.end(), [&](const auto& entry) {
      const Connection* events = SessionOf(*entry.second);
      return events && events->id == session;
    });
  };
  const Connection* session = nullptr;
  for (const auto& [id, candidate] : connections_) {
    if (candidate->link == Link::kCommand && !candidate->closing && candidate->user &&
        candidate->user->m_nUserId == userId && candidate->address == connection.address && !taken(id)) {
      session = candidate.get();
      break;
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
  if (options_.requestLogLimit > 0) {
    std::lock_guard<std::mutex> hold(logLock_);
    if (log_.size() == options_.requestLogLimit) log_.pop_front();
    log_.push_back(LogEntry{connection.id, connection.peerPort, connection.link, type, outcome});
  }
  emit RequestLogged(connection.id, type);
}

void CSimServer::Send(Connection& connection, const std::string& packet) {
  if (packet.empty() || connection.closing || connection.socket->state() != QAbstractSocket::ConnectedState) return;
  connection.socket->write(packet.data(), static_cast<qint64>(packet.size()));
  connection.socket->flush();
}

void CSimServer::Push(Connection& connection, const std::string& packet) {
  if (!Backlogged(connection)) Send(connection, packet);
}

bool CSimServer::Backlogged(Connection& connection) {
  if (connection.closing) return true;
  // What waits in the socket and what the network has not delivered yet.
  int inNetwork = 0;
  if (::ioctl(static_cast<int>(connection.socket->socketDescriptor()), SIOCOUTQ, &inNetwork) != 0) inNetwork = 0;
  if (connection.socket->bytesToWrite() + inNetwork <= options_.maxUnsentBytes) return false;
  Drop(connection, "its replies are not taken");
  return true;
}

void CSimServer::CloseAfterSending(Connection& connection) {
  if (!connection.closing) {
    connection.closing = true;
    connection.closingSinceMs = Now();
    connection.heldLogin.reset();
  }
  // Closing with received bytes unread would reset the connection and lose what is still on its way, so only
  // the sending side is shut; the client's close or the linger time ends the connection.
  if (connection.socket->bytesToWrite() == 0 && connection.socket->state() == QAbstractSocket::ConnectedState)
    ::shutdown(static_cast<int>(connection.socket->socketDescriptor()), SHUT_WR);
  connection.socket->readAll();
}

void CSimServer::Drop(Connection& connection, const char* reason) {
  if (connection.dropped) return;
  connection.dropped = true;
  connection.closing = true;
  qCInfo(lcSim).noquote() << QStringLiteral("connection %1: closed, %2").arg(connection.id).arg(reason);
  QMetaObject::invokeMethod(
      this, [this, id = connection.id] { Close(id); }, Qt::QueuedConnection);
}

std::vector<CSimServer::LogEntry> CSimServer::RequestLog() const {
  std::lock_guard<std::mutex> hold(logLock_);
  return {log_.begin(), log_.end()};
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
    if (MaySee(*connection, record.group)) Push(*connection, packet);
  }
  return true;
}

void CSimServer::PushEvent(const std::string& packet) {
  Run([&] {
    for (auto& [id, connection] : connections_) {
      if (SessionOf(*connection)) Push(*connection, packet);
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
