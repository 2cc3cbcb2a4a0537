// The owner of a log window's reader thread and of all the reader writes into: the record viewers' cores, the
// flux model and the log export's folder copy. A window that ends for a new login or the exit lets go of a reader
// held in a call into the file system (a FIFO, a share that hangs), which no stop can cut short and which the UI
// thread must never wait for: the owner leaves the window and deletes itself once its reader has ended, so that
// the reader, whenever its call returns, finds what it writes into still there. Any other reader is stopped and
// joined; the copy, which counts as inside the file system for as long as it runs, is always let go.
#pragma once

#include <memory>

class QObject;

class CReaderOwner {
 public:
  // self: the owner as the object that its reader's end reaches on the UI thread.
  explicit CReaderOwner(QObject& self) : m_self(self) {}
  virtual ~CReaderOwner() = default;
  CReaderOwner(const CReaderOwner&) = delete;
  CReaderOwner& operator=(const CReaderOwner&) = delete;

  // The reader has not yet ended: closing the window must wait.
  virtual bool IsReading() const = 0;
  // The reader's thread has not yet come to its end (seen from any thread).
  virtual bool ReaderRunning() const = 0;
  // The reader is held in a call into the file system; it marks each such call before making it.
  virtual bool ReaderInFileCall() const = 0;
  // Asks the reader to stop at its next look; it may be inside a call into the file system.
  virtual void RequestStop() = 0;
  // Stops the reader and waits for it.
  virtual void StopAndJoin() = 0;

  // A new login or the exit: a reader held in the file system is let go, any other stopped and joined. A reader
  // that was about to make such a call when the stop came is seen inside it and let go, not waited for.
  void EndNow();
  // Asks the reader to stop and lets the window go while the reader is held: nothing more reaches the window.
  void Abandon();
  bool Abandoned() const { return m_abandoned; }
  // As the window goes: an owner whose reader was let go and still runs leaves it, and deletes itself once the
  // reader has ended.
  template <typename Owner>
  static void LeaveWindow(std::unique_ptr<Owner>& owner) {
    if (owner && owner->Abandoned() && owner->IsReading())
      static_cast<CReaderOwner*>(owner.release())->DeleteWhenEnded();
  }

 protected:
  // The owner's part of Abandon: the reader is asked to stop at its next look.
  virtual void OnAbandon() = 0;
  // On the UI thread, once the reader has ended and been joined: false when the owner is on its way out and is to
  // do nothing more.
  bool ReaderEnded();
  bool HasEnded() const { return m_ended; }

 private:
  void DeleteWhenEnded();

  QObject& m_self;
  bool m_abandoned = false;
  bool m_ended = false;
  bool m_deleteWhenEnded = false;
};
