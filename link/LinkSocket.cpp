/*
 * Carries a link's bytes both ways over one transport at a time. QueuePacket stores a packet under
 * the lock, then sends it at once or, from another thread, by way of the queued sendWanted signal,
 * so that the transport is written to on the owning thread. What the transport does not take stays
 * queued until OnTransportWritable runs the loop again. Received bytes go through ReceiveWaiting
 * into the parser, and OnPacketsQueued lets the derived link fetch the packets.
 */
#include "link/LinkSocket.h"

#include <QMetaObject>
#include <QThread>

#include <mutex>

#include "res/StringTable.h"
#include "res/ids/LinkGateIds.h"
#include "res/ids/LinkIds.h"

CLinkSocket::CLinkSocket(uint16_t defaultPort, QObject* parent)
    : QObject(parent), m_port(defaultPort), m_buffer(kReceiveBufferSize) {
  connect(this, &CLinkSocket::sendWanted, this, &CLinkSocket::SendPending, Qt::QueuedConnection);
}

// The derived link is already destroyed here and could not handle a notification; Close promises
// that none follows.
CLinkSocket::~CLinkSocket() { CloseTransport(); }

void CLinkSocket::SetAddress(const std::string& address) {
  std::lock_guard<CCriticalLock> hold(m_lock);
  m_address = address;
}

std::string CLinkSocket::Address() const {
  std::lock_guard<CCriticalLock> hold(m_lock);
  return m_address;
}

void CLinkSocket::SetPort(uint16_t port) { m_port.store(port); }

uint16_t CLinkSocket::Port() const { return m_port.load(); }

void CLinkSocket::SetTransportFactory(LinkTransportFactory factory) { m_factory = std::move(factory); }

uint32_t CLinkSocket::StatusTextId(int code) {
  switch (code) {
    case 0:
      return ids::IDS_LINK_DOWN;
    case 2:
      return ids::IDS_LINK_CONNECTED;
    case 3:
      return ids::IDS_LINK_CHECKING_PASSWORD;
    case 4:
      return ids::IDS_LINK_WORKING;
    case 5:
      return ids::IDS_EVENT_LINK_DOWN;
    default:
      return ids::IDS_LINK_CONNECTING;
  }
}

void CLinkSocket::ReportLinkStatus(int code) {
  emit statusReport(code, QString::fromStdU16String(LoadStr(StatusTextId(code))));
}

bool CLinkSocket::OnOwnerThread() const { return QThread::currentThread() == thread(); }

void CLinkSocket::OpenAndConnect() {
  // The old transport goes first, so that none of its bytes reach the parser after the reset.
  CloseTransport();
  m_parser.Reset();
  ClearPending();
  m_transport = m_factory ? m_factory() : CreateTcpTransport();
  ++m_generation;
  m_transport->Connect(Address(), m_port.load(), *this);
}

void CLinkSocket::CloseTransport() {
  if (m_transport) {
    m_transport->Close();
    m_transport.reset();
    ++m_generation;
  }
  m_fill = 0;
}

void CLinkSocket::ClearPending() {
  std::lock_guard<CCriticalLock> hold(m_lock);
  m_pending.clear();
  // Left standing, this offset would cut the first bytes off the next connection's first packet.
  m_frontSent = 0;
}

void CLinkSocket::QueuePacket(std::string packet) {
  {
    std::lock_guard<CCriticalLock> hold(m_lock);
    m_pending.push_back(std::move(packet));
  }
  if (!OnOwnerThread()) {
    // The socket belongs to the owning thread; the packet already holds its place in the queue.
    emit sendWanted(QPrivateSignal());
    return;
  }
  SendPending();
}

void CLinkSocket::SendPending() {
  // The handler is called after RunSendLoop has cleared m_inSendLoop and given up its own hold on
  // the lock.
  if (RunSendLoop() == SendResult::kError) OnHardSendError();
}

CLinkSocket::SendResult CLinkSocket::RunSendLoop() {
  std::lock_guard<CCriticalLock> hold(m_lock);
  // A notification delivered from inside Write must not start a second loop over the same entry.
  if (m_inSendLoop) return SendResult::kIdle;
  // Without a transport the packets wait, but not for the next connection: OpenAndConnect empties
  // the queue.
  if (!m_transport) return m_pending.empty() ? SendResult::kIdle : SendResult::kBlocked;
  m_inSendLoop = true;
  SendResult result = SendResult::kIdle;
  while (!m_pending.empty()) {
    const std::string& front = m_pending.front();
    const size_t left = front.size() - m_frontSent;
    const int64_t sent = m_transport->Write(reinterpret_cast<const uint8_t*>(front.data()) + m_frontSent, left);
    if (sent == ILinkTransport::kError) {
      result = SendResult::kError;
      break;
    }
    // A count of 0 is treated like "would block"; trying again at once could spin forever under
    // the lock.
    if (sent <= 0) {
      result = SendResult::kBlocked;
      break;
    }
    if (static_cast<size_t>(sent) >= left) {
      m_pending.pop_front();
      m_frontSent = 0;
    } else {
      // If 60 of 100 bytes are taken, the next write starts at byte 60 with 40 left; once those
      // are taken the entry is popped and the offset returns to 0.
      m_frontSent += static_cast<size_t>(sent);
    }
  }
  m_inSendLoop = false;
  return result;
}

void CLinkSocket::OnTransportConnected() { OnConnected(); }

void CLinkSocket::OnTransportConnectFailed() { OnConnectFailed(); }

void CLinkSocket::OnTransportClosed() { OnClosed(); }

// The result is dropped, since OnHardSendError is meant for the sending of a new packet.
void CLinkSocket::OnTransportWritable() { RunSendLoop(); }

void CLinkSocket::OnTransportReadable() { ReceiveWaiting(); }

void CLinkSocket::ReceiveWaiting(bool overrideHold) {
  // When a handler closes or replaces the transport, the number changes and this loop ends instead
  // of reading on from the new one.
  const uint64_t generation = m_generation;
  while (m_transport && generation == m_generation && (overrideHold || !HoldReceive())) {
    const int64_t got = m_transport->Read(m_buffer.data() + m_fill, m_buffer.size() - m_fill);
    if (got <= 0) break;  // an error ends in the close notification
    size_t remaining = 0;
    m_parser.Feed(m_buffer.data(), m_fill + static_cast<size_t>(got), remaining);
    // What is left is the start of one packet, shorter than the buffer, so the next read always has room.
    m_fill = remaining < m_buffer.size() ? remaining : 0;
    // Handled per read, so a long burst never piles up in the parser; a handler may close the link.
    if (m_parser.HasMessages()) OnPacketsQueued();
  }
}
