/*
 * Carries replies from any thread to a handler on the queue's own thread. Post stores a reply
 * under the mutex and wakes Drain through a queued signal, unless a wake is already under way.
 * Drain hands the replies over one by one; while a modal window is open, a timer calls it again.
 */
#include "link/ReplyQueue.h"

#include <QMetaObject>

#include <algorithm>

CReplyQueue::CReplyQueue(QObject* parent) : QObject(parent) {
  m_recheck.setSingleShot(true);
  m_recheck.setInterval(kModalRecheckMs);
  connect(&m_recheck, &QTimer::timeout, this, [this] { Drain(); });
  connect(this, &CReplyQueue::drainWanted, this, &CReplyQueue::Drain, Qt::QueuedConnection);
}

CReplyQueue::~CReplyQueue() = default;

void CReplyQueue::SetHandler(Handler handler) { m_handler = std::move(handler); }

void CReplyQueue::SetModalCheck(ModalCheck modalOpen) { m_modalOpen = std::move(modalOpen); }

void CReplyQueue::Post(LinkReply reply) {
  bool schedule = false;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_waiting.push_back(std::move(reply));
    schedule = !m_drainScheduled;
    m_drainScheduled = true;
  }
  if (schedule) emit drainWanted(QPrivateSignal());
}

size_t CReplyQueue::Waiting() const {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_waiting.size();
}

size_t CReplyQueue::Waiting(uint32_t type) const {
  std::lock_guard<std::mutex> hold(m_mutex);
  return static_cast<size_t>(std::count_if(m_waiting.begin(), m_waiting.end(),
                                           [type](const LinkReply& reply) { return reply.header.m_dwType == type; }));
}

void CReplyQueue::Clear() {
  std::lock_guard<std::mutex> hold(m_mutex);
  m_waiting.clear();
}

void CReplyQueue::Drain() {
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    // Cleared before any reply is taken, so that a Post from now on schedules a new drain and its
    // reply is not left behind.
    m_drainScheduled = false;
  }
  // Inside a nested event loop of a reply being applied: the outer drain goes on once that reply is done.
  if (m_applying) return;
  m_applying = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{m_applying};
  for (;;) {
    // Asked again before each reply, since a window may have opened meanwhile.
    if (m_modalOpen && m_modalOpen()) {
      m_recheck.start();
      return;
    }
    LinkReply reply;
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      if (m_waiting.empty()) return;
      reply = std::move(m_waiting.front());
      m_waiting.pop_front();
    }
    // Called without the lock, because the handler may itself reach Post, Waiting or Clear, which
    // take the same mutex.
    if (m_handler) m_handler(reply);
  }
}
