#include "link/EventLink.h"

#include <QMetaObject>

#include <algorithm>
#include <iterator>

#include "res/StringTable.h"
#include "res/ids/LinkIds.h"

CEventLink::CEventLink(QObject* parent)
    : CLinkSocket(kDefaultPort, parent),
      m_decoder(Parser(), [this](std::vector<LinkPacket>& batch) { HandOver(batch); }) {
  connect(this, &CEventLink::routeWanted, this, &CEventLink::RouteHandedOver, Qt::QueuedConnection);
}

CEventLink::~CEventLink() {
  m_decoder.Stop();
  CloseTransport();
}

bool CEventLink::SetSink(uint32_t kind, ILiveRecordSink* sink) {
  const auto found = std::find(kRoutedKinds.begin(), kRoutedKinds.end(), kind);
  if (found == kRoutedKinds.end()) return false;
  m_sinks[found - kRoutedKinds.begin()] = sink;
  return true;
}

void CEventLink::ConnectToServer() {
  Close();
  OpenAndConnect();
}

void CEventLink::Close() {
  CloseTransport();
  m_holding = false;
  m_registered = false;
  DispatchEvents();
}

void CEventLink::DispatchEvents() {
  m_decoder.Stop();
  m_decoder.DecodeQueued();
  RouteHandedOver();
}

uint64_t CEventLink::RecordsInFlight() const { return Parser().QueuedTotal() - m_routedTotal; }

void CEventLink::HandOver(std::vector<LinkPacket>& batch) {
  bool schedule = false;
  {
    std::lock_guard<std::mutex> hold(m_handOverLock);
    if (m_handedOver.empty()) {
      m_handedOver.swap(batch);
    } else {
      m_handedOver.insert(m_handedOver.end(), std::make_move_iterator(batch.begin()),
                          std::make_move_iterator(batch.end()));
    }
    schedule = !m_routeScheduled;
    m_routeScheduled = true;
  }
  // One queued call for everything handed over until the UI thread gets to it.
  if (schedule) emit routeWanted(QPrivateSignal());
}

void CEventLink::RouteHandedOver() {
  {
    std::lock_guard<std::mutex> hold(m_handOverLock);
    m_routeScheduled = false;
    // Inside a nested event loop of a sink: the outer pass goes on once that sink returns.
    if (m_inRoute) return;
    m_routing.swap(m_handedOver);
  }
  m_inRoute = true;
  for (const LinkPacket& record : m_routing) Route(record);
  m_routedTotal += m_routing.size();
  m_routing.clear();
  m_inRoute = false;
  bool schedule = false;
  {
    // A nested call took the scheduled call of records that came meanwhile.
    std::lock_guard<std::mutex> hold(m_handOverLock);
    schedule = !m_handedOver.empty() && !m_routeScheduled;
    if (schedule) m_routeScheduled = true;
  }
  if (schedule) emit routeWanted(QPrivateSignal());
  if (m_holding && RecordsInFlight() <= kMaxRecordsInFlight / 2) {
    m_holding = false;
    ReceiveWaiting();
  }
}

void CEventLink::Route(const LinkPacket& record) const {
  const auto found = std::find(kRoutedKinds.begin(), kRoutedKinds.end(), record.header.m_dwType);
  if (found == kRoutedKinds.end()) return;
  if (ILiveRecordSink* sink = m_sinks[found - kRoutedKinds.begin()]) sink->OnLiveRecord(record.header, record.fields);
}

bool CEventLink::HoldReceive() {
  if (RecordsInFlight() >= kMaxRecordsInFlight) m_holding = true;
  return m_holding;
}

void CEventLink::OnConnected() {
  std::string packet;
  if (Composer().ComposeEventRegistration(m_userId.load(), packet) == 0) return;
  m_registered = true;
  m_framedAtRegistration = Parser().QueuedTotal();
  QueuePacket(std::move(packet));
  // Unless a hard send error closed the link already.
  if (m_registered) emit registered();
}

void CEventLink::OnConnectFailed() {
  Close();
  ReportLinkStatus(5);
}

void CEventLink::OnClosed() {
  // Everything the server sent before it closed is shown, however much the link had held back.
  ReceiveWaiting(true);
  // The registration has no answer: a server that takes it sends records, one that refuses it closes.
  const bool refused = m_registered && Parser().QueuedTotal() == m_framedAtRegistration;
  Close();
  std::u16string text = LoadStr(StatusTextId(5));
  if (refused) text += LoadStr(ids::IDS_CLOSED_UNREGISTERED);
  emit statusReport(5, QString::fromStdU16String(text));
}

void CEventLink::OnPacketsQueued() {
  if (!m_decoder.IsRunning()) m_decoder.Start();
  m_decoder.NotifyDataReady();
}

void CEventLink::OnHardSendError() {
  Close();
  ReportLinkStatus(5);
}
