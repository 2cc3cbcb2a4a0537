#include "logs/models/ReaderOwner.h"

#include <QObject>

#include <chrono>
#include <thread>

void CReaderOwner::EndNow() {
  RequestStop();
  // Between its calls into the file system the reader comes to the stop soon; inside one it may wait for good.
  // So this waits only until it has ended or is seen inside such a call.
  while (ReaderRunning()) {
    if (ReaderInFileCall()) {
      Abandon();
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  StopAndJoin();
}

void CReaderOwner::Abandon() {
  m_abandoned = true;
  OnAbandon();
}

bool CReaderOwner::ReaderEnded() {
  m_ended = true;
  if (!m_deleteWhenEnded) return true;
  m_self.deleteLater();
  return false;
}

void CReaderOwner::DeleteWhenEnded() {
  if (m_ended)
    m_self.deleteLater();
  else
    m_deleteWhenEnded = true;
}
