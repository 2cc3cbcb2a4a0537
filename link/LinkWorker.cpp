#include "link/LinkWorker.h"

#include "link/ReplyDispatcher.h"
#include "link/ReplyQueue.h"
#include "link/ServerLink.h"

CLinkWorker::CLinkWorker(CServerLink& link) : m_link(link) {}

CLinkWorker::~CLinkWorker() { Stop(); }

bool CLinkWorker::Start(CReplyQueue& queue) {
  if (m_thread.joinable()) return false;
  m_queue = &queue;
  m_stop.store(false);
  // The first pass picks up replies that were queued before the thread ran.
  m_dataReady.store(true);
  m_thread = std::thread(&CLinkWorker::ThreadProc, this);
  return true;
}

void CLinkWorker::Stop() {
  if (!m_thread.joinable()) return;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_stop.store(true);
  }
  m_wake.notify_one();
  m_thread.join();
}

void CLinkWorker::NotifyDataReady() {
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_dataReady.store(true);
  }
  m_wake.notify_one();
}

void CLinkWorker::ThreadProc() {
  for (;;) {
    {
      std::unique_lock<std::mutex> hold(m_mutex);
      m_wake.wait(hold, [this] { return m_stop.load() || m_dataReady.load(); });
      if (m_stop.load()) return;
      // Cleared before popping: a reply queued meanwhile raises it again and gets the next pass.
      m_dataReady.store(false);
    }
    DispatchReplies();
    ++m_passes;
  }
}

void CLinkWorker::DispatchReplies() {
  uint32_t type = 0;
  FieldList fields;
  while (const PacketHeader* header = m_link.PopMessage(type, fields)) {
    // Numbered in arrival order, so that the dispatcher can tell whether it was built before an edit.
    // A large site's machine list is read into records here, beside the UI thread that adds them.
    std::vector<std::unique_ptr<CMachineItem>> machines = CReplyDispatcher::ReadMachineList(type, fields);
    m_queue->Post(LinkReply{*header, std::move(fields), m_link.Composer().Edits().Arrive(type), std::move(machines)});
    fields = FieldList();
  }
}
