// The log export's copy of the server's log folder on the server's own machine, on a thread of its own. The
// thread lives in the file system, where a share that hangs may hold it in a call for good; so a copy that its
// dialog cannot wait for is let go as the record viewers' readers are: it stops at its next entry, tells
// nothing more, and, given up by its owner, deletes itself once its thread has ended.
#pragma once

#include <QObject>
#include <QStringList>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

class CLogFolderCopy : public QObject {
  Q_OBJECT

 public:
  // The tree copy of source into destination, with the files opened as the log readers open them.
  CLogFolderCopy(std::string source, std::string destination);
  // Stops the copy and waits for it.
  ~CLogFolderCopy() override;
  CLogFolderCopy(const CLogFolderCopy&) = delete;
  CLogFolderCopy& operator=(const CLogFolderCopy&) = delete;

  // Starts the thread once.
  void Start();
  // Lets the copy go: it stops at its next entry, or when the file system lets go of it, and copied is not
  // emitted.
  void Abandon();
  bool Abandoned() const { return m_abandoned; }
  // Takes over the copy's ownership from its owner (it must be abandoned).
  void DeleteWhenEnded();

 signals:
  // On the UI thread once the thread has ended: whether every file was copied, and the paths, relative to the
  // source and sorted, of what was not.
  void copied(bool whole, const QStringList& missed);

 private:
  // Queued by name, so that Qt's event queue carries no functor of ours between the threads.
  Q_INVOKABLE void OnEnded();

  const std::string m_source;
  const std::string m_destination;
  std::atomic<bool> m_stop{false};
  bool m_abandoned = false;
  bool m_ended = false;  // OnEnded has run
  bool m_deleteWhenEnded = false;
  // Written by the thread before its end is queued, read once it has been joined.
  bool m_whole = false;
  std::vector<std::string> m_missed;
  std::thread m_thread;
};
