// The log port of the server stand-in: a transfer program's request (user, digest, days, subtype) is checked
// against the console users, and the files of the days asked for go back in chunks from the stand-in's own
// log folder, as fast as the program reads them, then the result. It checks the user's log-reading right but
// filters by neither service nor group: every subtype but DATA brings all of a day's backed-up items, and a user
// limited to one group receives the days of every machine (the console's viewers apply the query's conditions).
// Works on the thread it lives on, which it shares with the command port: each session codes a bounded share of
// chunks per event-loop turn, and only while its socket has room, so a program that does not read holds neither
// memory nor the other clients. A request that announces more than log_transfer::kMaxRequestBytes is refused
// at once, so a session holds at most that much of a request still arriving.
#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "link/FieldList.h"
#include "sim/LogTransferProtocol.h"

class CLoginThrottle;
class CPacketParser;
class CRequestComposer;
class CSimData;
class QTcpServer;
class QTcpSocket;

class CLogTransferServer : public QObject {
  Q_OBJECT

 public:
  // A request must be complete this long after the connection was accepted.
  static constexpr int64_t kRequestTimeoutMs = 30'000;
  // A session whose program takes none of the bytes waiting for it for this long is closed.
  static constexpr int64_t kStallTimeoutMs = 60'000;
  // Connections open at once from one address; further ones are closed at once.
  static constexpr size_t kMaxSessionsPerAddress = 16;
  // The memory that closed sessions freed goes back to the system this long after the first of them closed,
  // so that a burst of closes gives it back once.
  static constexpr std::chrono::milliseconds kTrimDelay{1000};
  // Chunks one session codes in one turn of the event loop.
  static constexpr int kTurnChunks = 2;
  // Time all sessions together code in one turn of the event loop (at least one session's share), so that
  // many sessions do not hold up the command port's clients between two turns.
  static constexpr std::chrono::milliseconds kTurnBudget{5};

  // The users are looked up in data for each request; data must outlive the server. Failed requests count in
  // throttle by client address, as the command port's logins do, and wait as long; now gives the milliseconds
  // of a monotonic clock. Both must outlive the server.
  CLogTransferServer(const CSimData& data, std::filesystem::path folder, CLoginThrottle& throttle,
                     std::function<int64_t()> now, QObject* parent = nullptr);
  ~CLogTransferServer() override;

  bool Listen(const QHostAddress& address, quint16 port, QString* error = nullptr);
  void Close();
  quint16 Port() const;
  const std::filesystem::path& Folder() const { return m_folder; }
  // Closes the sessions past their times and answers the requests whose delay is over.
  void CheckTimeouts();

  // The files of the day folders from startDay to endDay that the subtype fetches: paths relative to the log
  // folder with '/' between names, in order. Only regular files; no link is followed, of a day folder either.
  static std::vector<std::string> ListFiles(const std::filesystem::path& folder, std::string_view startDay,
                                            std::string_view endDay, log_transfer::Subtype subtype);

 private:
  struct Session;

  void Accept();
  void Read(uint64_t id);
  // Answers the held request unless its address must still wait.
  void Answer(Session& session);
  // Checks the request; an empty text accepts it and lists the session's files.
  std::string Check(Session& session, const FieldList& request);
  void ScheduleTurn(Session& session);
  // Gives the waiting sessions their shares, in turn, for at most one turn's budget.
  void RunTurns();
  // Codes the session's share of chunks while its socket has room; the result after the last one.
  void Pump(Session& session);
  // The next chunk of the session's files into packet; false with a refusal sent.
  bool NextChunk(Session& session, std::string& packet);
  void Finish(Session& session, int code, const std::string& text);
  void Drop(uint64_t id);
  // Gives the heap's free pages back to the system a little later (the allocator keeps them otherwise).
  void TrimSoon();

  const CSimData& m_data;
  const std::filesystem::path m_folder;
  CLoginThrottle& m_throttle;
  std::function<int64_t()> m_now;
  // The sessions take turns on one thread, so one coder of each kind serves them all. The parser queues a
  // request only once it is whole and it is taken at once, so it holds nothing between two reads.
  std::unique_ptr<CPacketParser> m_parser;
  std::unique_ptr<CRequestComposer> m_composer;
  QTcpServer* m_server = nullptr;
  std::map<uint64_t, std::unique_ptr<Session>> m_sessions;
  std::deque<uint64_t> m_waitingTurns;  // sessions with a share due, in order
  bool m_turnsScheduled = false;
  bool m_trimScheduled = false;
  uint64_t m_nextSession = 1;
};
