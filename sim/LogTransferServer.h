// The log port of the server stand-in: a transfer program's request (user, digest, days, subtype) is checked
// against the console users, and the files of the days asked for go back in chunks from the stand-in's own
// log folder, as fast as the program reads them, then the result. It checks the user's log-reading right but
// filters by neither service nor group: every subtype but DATA brings all of a day's backed-up items, and a user
// limited to one group receives the days of every machine (the console's viewers apply the query's conditions).
// Works on the thread it lives on.
#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "link/FieldList.h"
#include "sim/LogTransferProtocol.h"

class CSimData;
class QTcpServer;
class QTcpSocket;

class CLogTransferServer : public QObject {
  Q_OBJECT

 public:
  // A request must be complete this long after the connection was accepted.
  static constexpr int kRequestTimeoutMs = 30'000;

  // The users are looked up in data for each request; data must outlive the server.
  CLogTransferServer(const CSimData& data, std::filesystem::path folder, QObject* parent = nullptr);
  ~CLogTransferServer() override;

  bool Listen(const QHostAddress& address, quint16 port, QString* error = nullptr);
  void Close();
  quint16 Port() const;
  const std::filesystem::path& Folder() const { return m_folder; }

  // The files of the day folders from startDay to endDay that the subtype fetches: paths relative to the log
  // folder with '/' between names, in order. Only regular files; links are not followed.
  static std::vector<std::string> ListFiles(const std::filesystem::path& folder, std::string_view startDay,
                                            std::string_view endDay, log_transfer::Subtype subtype);

 private:
  struct Session;

  void Accept();
  void Read(uint64_t id);
  // Checks the request; an empty text accepts it and lists the session's files.
  std::string Check(Session& session, const FieldList& request);
  // Sends chunks while the socket's queue is short; the result after the last one.
  void Pump(Session& session);
  void Finish(Session& session, int code, const std::string& text);
  void Drop(uint64_t id);

  const CSimData& m_data;
  const std::filesystem::path m_folder;
  QTcpServer* m_server = nullptr;
  std::map<uint64_t, std::unique_ptr<Session>> m_sessions;
  uint64_t m_nextSession = 1;
};
