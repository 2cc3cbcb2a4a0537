// Keeps one console running per user. A lock file in the user's runtime folder says that a console runs
// (a lock whose owner has ended is taken over); the running console listens on a local socket beside it,
// through which a later start asks it to show itself.
#pragma once

#include <QLockFile>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QLocalServer;

class CSingleInstance {
 public:
  enum class Start {
    First,         // this process runs the console; it now answers later starts
    ShownOther,    // the running console showed itself; this start ends
    HeldNoAnswer,  // a console holds the lock but did not show itself
  };

  static constexpr const char* kDefaultName = "DT_KVR_2005_NAME_QX_CLIENT";

  // folder empty: the user's runtime folder.
  explicit CSingleInstance(QString name = kDefaultName, QString folder = {});
  ~CSingleInstance();
  CSingleInstance(const CSingleInstance&) = delete;
  CSingleInstance& operator=(const CSingleInstance&) = delete;

  // Takes the lock, or asks its holder to show itself and waits at most answerWait for the answer. When the
  // lock cannot be made at all (no folder to put it in) the start goes on unguarded, as First.
  Start Acquire(std::chrono::milliseconds answerWait = std::chrono::milliseconds(3000));
  // Stops answering and gives the lock up, so that a restarted console becomes the first.
  void Release();
  bool IsHeld() const { return m_lock.isLocked(); }

  // Runs on the thread that called Acquire when a later start asks; returns true when this console showed
  // itself (maximised). Without a handler the answer is that nothing was shown.
  void SetShowHandler(std::function<bool()> handler) { m_showHandler = std::move(handler); }

  QString LockPath() const { return m_lock.fileName(); }
  QString SocketPath() const { return m_socketPath; }

 private:
  bool AskHolderToShow(std::chrono::milliseconds answerWait) const;
  void Listen();

  QLockFile m_lock;
  QString m_socketPath;
  std::unique_ptr<QLocalServer> m_server;
  std::function<bool()> m_showHandler;
};
