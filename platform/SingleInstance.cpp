/*
 * Uses a lock file to decide which process is first and a local socket to reach that process.
 * Acquire either takes the lock and starts listening, or connects to the holder, sends one request
 * line and waits for one answer line. The holder answers from Qt signals, so its thread must run
 * an event loop.
 */
#include "platform/SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace {

constexpr QByteArrayView kShowRequest = "show\n";
constexpr QByteArrayView kShownAnswer = "shown\n";
constexpr QByteArrayView kNotShownAnswer = "busy\n";
constexpr qint64 kMaxRequest = 64;

QString FolderOrRuntime(const QString& folder) {
  if (!folder.isEmpty()) return folder;
  QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

}  // namespace

CSingleInstance::CSingleInstance(QString name, QString folder)
    : m_lock(FolderOrRuntime(folder) + '/' + name + ".lock"),
      m_socketPath(FolderOrRuntime(folder) + '/' + name + ".sock") {
  // Only a lock whose owner has ended is stale, however long a console has been running.
  m_lock.setStaleLockTime(0);
}

CSingleInstance::~CSingleInstance() { Release(); }

CSingleInstance::Start CSingleInstance::Acquire(std::chrono::milliseconds answerWait) {
  if (IsHeld()) return Start::First;
  if (m_lock.tryLock(0)) {
    Listen();
    return Start::First;
  }
  if (m_lock.error() != QLockFile::LockFailedError) return Start::First;
  return AskHolderToShow(answerWait) ? Start::ShownOther : Start::HeldNoAnswer;
}

void CSingleInstance::Release() {
  if (m_server) {
    // The socket is closed while the lock is still held; once it is unlocked, a new holder may
    // already have its own socket at the same path.
    m_server->close();
    m_server.reset();
  }
  if (IsHeld()) m_lock.unlock();
}

bool CSingleInstance::AskHolderToShow(std::chrono::milliseconds answerWait) const {
  QElapsedTimer clock;
  clock.start();
  // One budget covers connecting, writing and reading: when 1200 of 3000 ms have passed, 1800
  // remain. It stops at 0 because Qt takes a negative wait as no limit.
  const auto remaining = [&] { return std::max<qint64>(0, answerWait.count() - clock.elapsed()); };
  QLocalSocket socket;
  // The holder may have taken the lock and not yet be listening.
  for (;;) {
    socket.connectToServer(m_socketPath);
    if (socket.waitForConnected(int(remaining()))) break;
    if (remaining() == 0) return false;
    QThread::msleep(std::min<qint64>(20, remaining()));
  }
  socket.write(kShowRequest.data(), kShowRequest.size());
  if (!socket.waitForBytesWritten(int(remaining()))) return false;
  while (!socket.canReadLine()) {
    if (remaining() == 0 || !socket.waitForReadyRead(int(remaining()))) return false;
  }
  return socket.readLine(kMaxRequest) == kShownAnswer;
}

// Runs only once the lock is held, so the socket file it removes is not one that another lock
// holder is listening on.
void CSingleInstance::Listen() {
  m_server = std::make_unique<QLocalServer>();
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  QLocalServer::removeServer(m_socketPath);  // left by a console that ended without cleaning up
  if (!m_server->listen(m_socketPath)) return;
  QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(), [this] {
    while (QLocalSocket* client = m_server->nextPendingConnection()) {
      QObject::connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
      QObject::connect(client, &QLocalSocket::readyRead, client, [this, client] {
        if (!client->canReadLine()) {
          // A partial line waits for the next readyRead; a client with more than 64 unread bytes
          // and no line end is cut off.
          if (client->bytesAvailable() > kMaxRequest) client->abort();
          return;
        }
        const bool isShow = client->readLine(kMaxRequest) == kShowRequest;
        const bool shown = isShow && m_showHandler && m_showHandler();
        const QByteArrayView answer = shown ? kShownAnswer : kNotShownAnswer;
        client->write(answer.data(), answer.size());
        // Qt still sends the pending answer before it closes the connection.
        client->disconnectFromServer();
      });
    }
  });
}
