#include "sim/SimServerThread.h"

#include <QEventLoop>

#include <future>

#include "sim/SimData.h"

CSimServerThread::CSimServerThread(std::unique_ptr<CSimData> data, CSimServer::Options options) {
  std::promise<void> made;
  m_thread = std::thread([&, data = std::move(data)]() mutable {
    // Made on the thread, so that the server and its sockets belong to it.
    CSimServer server(std::move(data), std::move(options));
    QEventLoop loop;
    m_server = &server;
    m_loop = &loop;
    made.set_value();
    loop.exec();
  });
  made.get_future().wait();
}

CSimServerThread::~CSimServerThread() {
  m_server->Stop();
  // Not through Run, whose caller must be gone before the server ends with the loop.
  QMetaObject::invokeMethod(m_loop, "quit", Qt::QueuedConnection);
  m_thread.join();
}

bool CSimServerThread::Start(QString* error) { return m_server->Start(error); }
