// Runs a server stand-in on a thread of its own, so that a test can talk to it with blocking sockets or run
// its own event loop beside it.
#pragma once

#include <QThread>

#include <memory>

#include "sim/SimServer.h"

class CSimServerThread {
 public:
  CSimServerThread(std::unique_ptr<CSimData> data, CSimServer::Options options);
  ~CSimServerThread();
  CSimServerThread(const CSimServerThread&) = delete;
  CSimServerThread& operator=(const CSimServerThread&) = delete;

  bool Start(QString* error = nullptr);
  CSimServer& Server() { return *server_; }

 private:
  QThread thread_;
  CSimServer* server_;  // deleted on its own thread when the thread ends
};
