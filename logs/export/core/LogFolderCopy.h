// The log export's copy of the server's log folder on the server's own machine, on a thread of its own. The
// thread lives in the file system, where a share that hangs may hold it in a call for good, so it counts as held
// there as long as it runs: a window that ends lets it go, as the record viewers' readers are let go. It stops at
// its next entry, tells nothing more, and, left by its window, deletes itself once its thread has ended.
#pragma once

#include <QObject>
#include <QStringList>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "logs/models/ReaderOwner.h"

class CLogFolderCopy : public QObject, public CReaderOwner {
  Q_OBJECT

 public:
  // The tree copy of source into destination, with the files opened as the log readers open them.
  CLogFolderCopy(std::string source, std::string destination);
  // Stops the copy and waits for it.
  ~CLogFolderCopy() override;

  // Starts the thread once.
  void Start();

  bool IsReading() const override { return m_thread.joinable() && !HasEnded(); }
  bool ReaderRunning() const override { return m_running.load(std::memory_order_acquire); }
  bool ReaderInFileCall() const override { return ReaderRunning(); }
  void RequestStop() override { m_stop = true; }
  void StopAndJoin() override;

 signals:
  // On the UI thread once the thread has ended: whether every file was copied, and the paths, relative to the
  // source and sorted, of what was not.
  void copied(bool whole, const QStringList& missed);

 protected:
  void OnAbandon() override { m_stop = true; }

 private:
  // Queued by name, so that Qt's event queue carries no functor of ours between the threads.
  Q_INVOKABLE void OnEnded();

  const std::string m_source;
  const std::string m_destination;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_running{false};  // set before the thread starts, cleared as its last act
  // Written by the thread before its end is queued, read once it has been joined.
  bool m_whole = false;
  std::vector<std::string> m_missed;
  std::thread m_thread;
};
