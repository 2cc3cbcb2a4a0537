#include "link/ServerLink.h"

#include <QMetaObject>

#include "res/StringTable.h"
#include "res/ids/LinkIds.h"

CServerLink::CServerLink(QObject* parent) : CLinkSocket(kDefaultPort, parent), m_worker(*this) {
  connect(this, &CServerLink::reconnectWanted, this, &CServerLink::Reconnect, Qt::QueuedConnection);
}

CServerLink::~CServerLink() { Shutdown(); }

void CServerLink::SetLoginPacket(std::string packet) {
  std::lock_guard<std::mutex> hold(m_loginLock);
  m_loginPacket = std::move(packet);
}

void CServerLink::Reconnect() {
  if (!OnOwnerThread()) {
    RequestReconnect();
    return;
  }
  {
    // Until the new connection has sent its login, nothing may go out on it.
    std::lock_guard<CCriticalLock> hold(LinkLock());
    m_state.store(kDisconnected);
  }
  OpenAndConnect();
}

void CServerLink::RequestReconnect() { emit reconnectWanted(QPrivateSignal()); }

void CServerLink::SendString(std::string packet) {
  std::lock_guard<CCriticalLock> hold(LinkLock());
  if (m_state.load() == kDisconnected || packet.empty()) return;
  // Numbered in the order the bytes go out, which is the order the server reads them.
  Composer().Edits().Sent(packet);
  QueuePacket(std::move(packet));
}

const PacketHeader* CServerLink::PopMessage(uint32_t& type, FieldList& list) {
  const PacketHeader* header = Parser().Pop(list);
  type = header ? header->m_dwType : 0;
  return header;
}

void CServerLink::Shutdown() {
  // The worker goes first, so that nothing pops from a link whose socket is gone.
  m_worker.Stop();
  m_state.store(kDisconnected);
  CloseTransport();
}

void CServerLink::OnConnected() {
  m_retryCount = 0;
  std::string login;
  {
    std::lock_guard<std::mutex> hold(m_loginLock);
    login = m_loginPacket;
  }
  {
    // The login goes first: no other sender may get in between the state change and its packet, and the
    // receivers of the signals below may send at once.
    std::lock_guard<CCriticalLock> hold(LinkLock());
    m_state.store(kConnected);
    Composer().Edits().Reconnected();
    SendString(std::move(login));
  }
  if (m_state.load() == kDisconnected) return;  // the login failed hard and a reconnect is under way
  emit connected();
  ReportLinkStatus(2);
}

void CServerLink::OnConnectFailed() {
  CloseTransport();
  if (m_retryCount < kMaxRetries) {
    ++m_retryCount;
    Reconnect();
    return;
  }
  // The count returns to 0 only on a successful connect: a later failed connect gives up at once.
  m_state.store(kDisconnected);
  ReportLinkLoss();
  emit connectGivenUp();
}

void CServerLink::OnClosed() {
  Parser().Reset();
  CloseTransport();
  m_state.store(kDisconnected);
  ReportLinkLoss();
}

void CServerLink::OnPacketsQueued() { m_worker.NotifyDataReady(); }

void CServerLink::OnHardSendError() {
  m_state.store(kDisconnected);
  ReportLinkLoss();
  Reconnect();
}

void CServerLink::ReportLinkLoss() {
  std::u16string text = LoadStr(StatusTextId(0));
  // Requests such as 274 or 55 have no answer: only an answer to a later request shows that the server read them.
  if (Composer().Edits().HasUnansweredEdit()) text += LoadStr(ids::IDS_UNANSWERED_EDITS);
  emit statusReport(0, QString::fromStdU16String(text));
}
