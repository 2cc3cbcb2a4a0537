// Applies the command link's replies on the UI thread: one at a time, in arrival order, never re-entrantly.
// While a modal window is open, or while a reply is being applied (a box inside it runs a nested event loop),
// replies wait here and are applied after it has closed.
#pragma once

#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "common/MachineControl.h"
#include "link/FieldList.h"
#include "link/PacketHeader.h"

// One decoded reply: its header (body length = the decoded length), its fields, and its number, which tells
// the edits it predates (CLocalEdits::Arrive of the command link's composer). A part of the machine list also
// brings its records, read on the link's thread (CReplyDispatcher::ReadMachineList), for the UI thread to take.
struct LinkReply {
  PacketHeader header;
  FieldList fields;
  uint64_t arrival = 0;
  std::vector<std::unique_ptr<CMachineItem>> machines;
};

class CReplyQueue : public QObject {
  Q_OBJECT

 public:
  // Applies one reply, which it may take from; the reference is valid during the call only.
  using Handler = std::function<void(LinkReply& reply)>;
  // True while a modal dialog, message box or popup is open.
  using ModalCheck = std::function<bool()>;
  // How often waiting replies look again whether the modal window has closed.
  static constexpr int kModalRecheckMs = 20;

  explicit CReplyQueue(QObject* parent = nullptr);
  ~CReplyQueue() override;

  // The dispatcher registers itself here. Both setters belong to the UI thread.
  void SetHandler(Handler handler);
  void SetModalCheck(ModalCheck modalOpen);

  // Appends a reply; safe from any thread. It is applied on the thread that owns the queue.
  void Post(LinkReply reply);
  // Replies not applied yet; of one type.
  size_t Waiting() const;
  size_t Waiting(uint32_t type) const;
  // Drops every waiting reply (a new login starts afresh).
  void Clear();

 signals:
  // Queued to Drain by a connection made once, so that a wake from another thread carries none of our data
  // through Qt's event queue, which the thread sanitizer cannot follow.
  void drainWanted(QPrivateSignal);

 private:
  // Applies waiting replies until none is left, a modal window is open, or it is already applying.
  void Drain();

  Handler m_handler;
  ModalCheck m_modalOpen;

  mutable std::mutex m_mutex;  // covers m_waiting and m_drainScheduled
  std::deque<LinkReply> m_waiting;
  bool m_drainScheduled = false;

  bool m_applying = false;  // UI thread only
  QTimer m_recheck;
};
