/*
 * Reads the server's request log by link and type, and runs a nested event loop until a condition
 * holds or a deadline passes.
 */
#include "tests/support/ConsoleLinks.h"

#include <QEventLoop>
#include <QTimer>

bool Logged(const CSimServer& server, CSimServer::Link link, uint32_t type) {
  for (const CSimServer::LogEntry& entry : server.RequestLog()) {
    if (entry.link == link && entry.type == type) return true;
  }
  return false;
}

std::vector<uint32_t> LoggedTypes(const CSimServer& server, CSimServer::Link link) {
  std::vector<uint32_t> types;
  for (const CSimServer::LogEntry& entry : server.RequestLog()) {
    if (entry.link == link) types.push_back(entry.type);
  }
  return types;
}

bool RunUntil(const std::function<bool()>& done, int timeoutMs) {
  if (done()) return true;
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  poll.start(2);
  loop.exec();
  // Asked afresh, so a condition that comes true just as the deadline ends the loop still counts.
  return done();
}
