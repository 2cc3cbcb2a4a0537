// The monitoring server stand-in: listens on the command port (requests and replies) and the event port
// (live records), checks logins against its console users, answers the load chain and the polls, applies the
// console's edits and pushes live records to the event connections of logged-in users. It keeps the edits in
// memory only (console users also in the users file, when one is given).
//
// Against clients that misbehave: each connection gets a bounded share of the server's time, one whose replies
// pile up unread (maxUnsentBytes) is closed, a packet must be complete within packetTimeoutMs of its first bytes
// and a connection logged in within loginTimeoutMs. Failed logins slow the next answer to that address
// (LoginThrottle.h); the fifth failure on one connection is answered and the connection then closed.
// The event port's registration carries only a user id, so live records go to one event connection per command
// session of that user from the same address. The protocol cannot tell apart any program on a console's machine
// (on the server's own machine, any local user, since all come from 127.0.0.1) that registers a logged-in user's
// id before that user's console does: it takes that session's live records.
//
// The object works on the thread it lives on; every public operation may be called from any thread (calls
// from another thread wait until the server's thread has carried them out).
#pragma once

#include <QHostAddress>
#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "link/RequestComposer.h"
#include "sim/LiveRecords.h"
#include "sim/LoginThrottle.h"
#include "sim/SimHandlers.h"

class QTcpServer;
class QTcpSocket;
class QTimer;
class CMachineItem;
class CLogTransferServer;
class CSimData;
class CPacketParser;
struct PacketHeader;

class CSimServer : public QObject {
  Q_OBJECT

 public:
  struct Options {
    QHostAddress listen{QHostAddress::LocalHost};
    quint16 commandPort = 8082;  // 0: any free port
    quint16 eventPort = 8083;
    // The log transfer program's port, served only with a log folder: at start the demo's last seven days are
    // written there, and the folder is the "LogPath" that the server settings report.
    quint16 logPort = 8084;
    std::filesystem::path logFolder;
    double liveRate = 3;  // live records a second, the kinds in turn; 0: none
    uint32_t seed = 1;    // of the made-up live records
    // Requests kept for RequestLog, the latest ones; 0 keeps none.
    size_t requestLogLimit = 0;
    // A connection whose replies not yet taken by the client pass this is closed.
    qint64 maxUnsentBytes = 32 << 20;
    // A packet must be complete this long after its first bytes, and a connection logged in (an event
    // connection registered) this long after it was accepted.
    int64_t packetTimeoutMs = 30'000;
    int64_t loginTimeoutMs = 60'000;
    // The first delay after a failed login from an address; it doubles with each further failure.
    int64_t loginDelayMs = 250;
    // Milliseconds of a monotonic clock; the steady clock when empty.
    std::function<int64_t()> clock;
  };
  enum class Link : uint8_t { kCommand, kEvent };
  enum class Outcome : uint8_t { kHandled, kRefused, kIgnored };
  // One request as it arrived. connection numbers the connections from 1; peerPort is the client's port.
  struct LogEntry {
    uint64_t connection;
    uint16_t peerPort;
    Link link;
    uint32_t type;
    Outcome outcome;
  };

  CSimServer(std::unique_ptr<CSimData> data, Options options, QObject* parent = nullptr);
  ~CSimServer() override;

  // Binds the ports (and writes the log folder's days); false, with a reason, when one cannot be bound.
  bool Start(QString* error = nullptr);
  // Closes every connection and both ports.
  void Stop();
  quint16 CommandPort() const { return commandPort_.load(); }
  quint16 EventPort() const { return eventPort_.load(); }
  // 0 without a log folder.
  quint16 LogPort() const { return m_logPort.load(); }

  // The latest requests, up to Options::requestLogLimit of them.
  std::vector<LogEntry> RequestLog() const;
  // The types that arrived from one client port on one link, in order.
  std::vector<uint32_t> RequestTypes(uint16_t peerPort, Link link) const;
  void ClearRequestLog();

  // One made-up record of kind to every registered event connection that may see its machine; false for an
  // unknown kind or an empty data set.
  bool PushLiveRecord(uint32_t kind);
  // A whole packet to every registered event connection.
  void PushEvent(const std::string& packet);
  void CloseConnections();
  void SetLiveRate(double rate);
  // Runs fn with the data set on the server's thread.
  void WithData(const std::function<void(CSimData&)>& fn);
  // Runs fn on the server's thread and returns when it has run. The call and its completion pass through a
  // lock of ours rather than Qt's event queue alone, so that the thread sanitizer sees them ordered.
  void Run(const std::function<void()>& fn);
  // Closes the connections past their times and answers the logins whose delay is over; a timer does this
  // every second.
  void CheckTimeouts();

 signals:
  void RequestLogged(quint64 connection, quint32 type);
  // Wakes the server's thread for the calls that other threads handed it.
  void CallsWaiting(QPrivateSignal);

 private:
  struct Connection;

  void RunWaitingCalls();
  // The log folder's days written, its path reported, and the log port bound.
  bool StartLogPort(QString* error);
  int64_t Now() const;
  void Accept(QTcpServer* server, Link link);
  // One connection's share of an event-loop turn: a bounded number of bytes read and of requests answered,
  // so that one busy client never holds up the others. A connection with more to do gets another turn.
  void Turn(uint64_t id);
  void ScheduleTurn(Connection& connection);
  // Reads at most one share of bytes and queues the whole packets; false when nothing was read.
  bool ReadShare(Connection& connection);
  // Answers the next request; false when it is a login that must wait for its address's delay.
  bool Step(Connection& connection);
  void Dispatch(Connection& connection, const PacketHeader& header, const FieldList& fields);
  Outcome Login(Connection& connection, const FieldList& fields, std::string& answer);
  Outcome Register(Connection& connection, const PacketHeader& header);
  bool CarriesUser(uint32_t type, const PacketHeader& header, int32_t userId) const;
  // The event connection's user may see records of a machine in group.
  bool MaySee(const Connection& connection, int32_t group) const;
  const Connection* SessionOf(const Connection& connection) const;
  void Log(const Connection& connection, uint32_t type, Outcome outcome);
  // Writes a packet at once.
  void Send(Connection& connection, const std::string& packet);
  // Sends what the client did not ask for, unless its unsent replies are past the bound, which closes it.
  void Push(Connection& connection, const std::string& packet);
  bool Backlogged(Connection& connection);
  // Closes after the last packet has gone out, reading and dropping what the client still sends meanwhile.
  void CloseAfterSending(Connection& connection);
  // Closes at once, outside whatever handler is running.
  void Drop(Connection& connection, const char* reason);
  void Close(uint64_t id);
  // The online machines, or all of them when none is online.
  std::vector<CMachineItem*> LiveMachines() const;
  bool PushLive(uint32_t kind, const std::vector<CMachineItem*>& machines);
  void LiveTick();

  std::unique_ptr<CSimData> data_;
  Options options_;
  CRequestComposer composer_;
  CSimHandlers handlers_;
  CLiveRecordMaker liveMaker_;

  QTcpServer* commandServer_ = nullptr;
  QTcpServer* eventServer_ = nullptr;
  QTimer* liveTimer_ = nullptr;
  QTimer* m_checkTimer = nullptr;
  CLogTransferServer* m_logServer = nullptr;
  std::atomic<quint16> commandPort_{0};
  std::atomic<quint16> eventPort_{0};
  std::atomic<quint16> m_logPort{0};
  std::map<uint64_t, std::unique_ptr<Connection>> connections_;
  uint64_t nextConnection_ = 1;

  CLoginThrottle m_throttle;

  struct WaitingCall;
  std::mutex m_callLock;
  std::condition_variable m_callDone;
  std::deque<WaitingCall*> m_waitingCalls;

  mutable std::mutex logLock_;
  std::deque<LogEntry> log_;
};
