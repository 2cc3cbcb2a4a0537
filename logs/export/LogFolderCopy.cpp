#include "logs/export/core/LogFolderCopy.h"

#include <algorithm>
#include <utility>

#include "common/TextHelpers.h"
#include "logs/records/DayFolders.h"

CLogFolderCopy::CLogFolderCopy(std::string source, std::string destination)
    : m_source(std::move(source)), m_destination(std::move(destination)) {}

CLogFolderCopy::~CLogFolderCopy() {
  m_stop = true;
  if (m_thread.joinable()) m_thread.join();
}

void CLogFolderCopy::Start() {
  if (m_thread.joinable() || m_ended) return;
  m_thread = std::thread([this] {
    try {
      m_whole = CopyDirectoryTree(m_source, m_destination, &m_missed, &m_stop, OpenDayFile);
    } catch (...) {
      m_whole = false;  // out of memory: the copy is not whole
    }
    std::sort(m_missed.begin(), m_missed.end());
    QMetaObject::invokeMethod(this, "OnEnded", Qt::QueuedConnection);
  });
}

void CLogFolderCopy::OnEnded() {
  // The thread ends right after this call was queued.
  m_thread.join();
  m_ended = true;
  if (m_deleteWhenEnded) {
    deleteLater();
    return;
  }
  if (m_abandoned) return;
  QStringList missed;
  for (const std::string& name : m_missed) missed << QString::fromStdString(name);
  emit copied(m_whole, missed);
}

void CLogFolderCopy::Abandon() {
  m_abandoned = true;
  m_stop = true;
}

void CLogFolderCopy::DeleteWhenEnded() {
  if (m_ended || !m_thread.joinable())
    deleteLater();
  else
    m_deleteWhenEnded = true;
}
