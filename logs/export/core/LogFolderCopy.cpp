#include "logs/export/core/LogFolderCopy.h"

#include <algorithm>
#include <utility>

#include "common/TextHelpers.h"
#include "logs/records/DayFolders.h"

CLogFolderCopy::CLogFolderCopy(std::string source, std::string destination)
    : CReaderOwner(static_cast<QObject&>(*this)), m_source(std::move(source)), m_destination(std::move(destination)) {}

CLogFolderCopy::~CLogFolderCopy() { StopAndJoin(); }

void CLogFolderCopy::Start() {
  if (m_thread.joinable() || HasEnded()) return;
  m_running.store(true, std::memory_order_release);
  m_thread = std::thread([this] {
    try {
      m_whole = CopyDirectoryTree(m_source, m_destination, &m_missed, &m_stop, OpenDayFile);
    } catch (...) {
      m_whole = false;  // out of memory: the copy is not whole
    }
    std::sort(m_missed.begin(), m_missed.end());
    QMetaObject::invokeMethod(this, "OnEnded", Qt::QueuedConnection);
    m_running.store(false, std::memory_order_release);
  });
}

void CLogFolderCopy::StopAndJoin() {
  m_stop = true;
  if (m_thread.joinable()) m_thread.join();
}

void CLogFolderCopy::OnEnded() {
  // The thread ends right after this call was queued.
  if (m_thread.joinable()) m_thread.join();
  if (!ReaderEnded() || Abandoned()) return;
  QStringList missed;
  for (const std::string& name : m_missed) missed << QString::fromStdString(name);
  emit copied(m_whole, missed);
}
