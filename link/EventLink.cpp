#include "link/EventLink.h"

#include <algorithm>

CEventLink::CEventLink(QObject* parent) : CLinkSocket(kDefaultPort, parent) {}

CEventLink::~CEventLink() { Close(); }

bool CEventLink::SetSink(uint32_t kind, ILiveRecordSink* sink) {
  const auto found = std::find(kRoutedKinds.begin(), kRoutedKinds.end(), kind);
  if (found == kRoutedKinds.end()) return false;
  m_sinks[found - kRoutedKinds.begin()] = sink;
  return true;
}

void CEventLink::ClearSinks() { m_sinks.fill(nullptr); }

void CEventLink::ConnectToServer() { OpenAndConnect(); }

void CEventLink::Close() {
  CloseTransport();
  Parser().Reset();
}

void CEventLink::DispatchEvents() {
  FieldList fields;
  while (const PacketHeader* header = Parser().Pop(fields)) {
    const auto found = std::find(kRoutedKinds.begin(), kRoutedKinds.end(), header->m_dwType);
    if (found == kRoutedKinds.end()) continue;
    if (ILiveRecordSink* sink = m_sinks[found - kRoutedKinds.begin()]) sink->OnLiveRecord(*header, fields);
  }
}

void CEventLink::OnConnected() {
  std::string packet;
  if (Composer().ComposeEventRegistration(m_userId.load(), packet) != 0) QueuePacket(std::move(packet));
}

void CEventLink::OnConnectFailed() {
  CloseTransport();
  DispatchEvents();
  ReportLinkStatus(5);
}

void CEventLink::OnClosed() {
  CloseTransport();
  DispatchEvents();
  ReportLinkStatus(5);
}

void CEventLink::OnPacketsQueued() { DispatchEvents(); }

void CEventLink::OnHardSendError() {
  CloseTransport();
  ReportLinkStatus(5);
}
