#include "sim/SimServerThread.h"

#include "sim/SimData.h"

CSimServerThread::CSimServerThread(std::unique_ptr<CSimData> data, CSimServer::Options options)
    : server_(new CSimServer(std::move(data), options)) {
  server_->moveToThread(&thread_);
  QObject::connect(&thread_, &QThread::finished, server_, &QObject::deleteLater);
  thread_.start();
}

CSimServerThread::~CSimServerThread() {
  server_->Stop();
  thread_.quit();
  thread_.wait();
}

bool CSimServerThread::Start(QString* error) { return server_->Start(error); }
