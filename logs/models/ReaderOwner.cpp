#include "logs/models/ReaderOwner.h"

#include <QObject>

void CReaderOwner::EndNow() {
  if (ReaderInFileCall())
    Abandon();
  else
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
