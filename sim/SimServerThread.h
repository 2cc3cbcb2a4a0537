// Runs a server stand-in on a thread of its own, so that a test can talk to it with blocking sockets or run
// its own event loop beside it. A plain thread with an event loop of its own: it is joined at the end, so
// that everything the server did is ordered before its destruction for every checker.
#pragma once

#include <memory>
#include <thread>

#include "sim/SimServer.h"

class QEventLoop;

class CSimServerThread {
 public:
  CSimServerThread(std::unique_ptr<CSimData> data, CSimServer::Options options);
  ~CSimServerThread();
  CSimServerThread(const CSimServerThread&) = delete;
  CSimServerThread& operator=(const CSimServerThread&) = delete;

  bool Start(QString* error = nullptr);
  CSimServer& Server() { return *m_server; }

 private:
  std::thread m_thread;
  // Both live on the thread, from before the constructor returns until the thread ends.
  CSimServer* m_server = nullptr;
  QEventLoop* m_loop = nullptr;
};
