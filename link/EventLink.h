// The console's event link to the server (port 8083): registers once after login, then receives live log
// records. The UI thread frames them, the link's decoding threads decode them, and the UI thread routes each,
// in arrival order, to the sink registered for its kind.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "link/EventDecoder.h"
#include "link/FieldList.h"
#include "link/LinkSocket.h"
#include "link/PacketHeader.h"

// A real-time window that shows one kind of live record. Called on the UI thread only.
class ILiveRecordSink {
 public:
  // Both references are valid only during the call; a sink copies what it keeps.  // WM_USER+210
  virtual void OnLiveRecord(const PacketHeader& header, const FieldList& fields) = 0;

 protected:
  ~ILiveRecordSink() = default;
};

class CEventLink : public CLinkSocket {
  Q_OBJECT

 public:
  static constexpr uint16_t kDefaultPort = 8083;
  // The routed kinds: web, mail, chat, QQ, game, file transfer, alarm. Every other kind is dropped.
  static constexpr std::array<uint32_t, 7> kRoutedKinds = {4930, 4946, 4962, 4963, 4978, 4994, 5010};
  // Records framed but not yet routed at which the link stops reading, so that a peer faster than the
  // sinks is held back by the connection instead of filling memory (a few megabytes at most); reading
  // resumes at half of it. Half of it is still several runs for each decoding thread.
  static constexpr uint64_t kMaxRecordsInFlight = 4096;

  explicit CEventLink(QObject* parent = nullptr);
  // Stops the decoding threads and closes the socket; records not routed yet go with the link.
  ~CEventLink() override;

  // The console user id sent in the registration; -1 until set.
  void SetUserId(uint32_t id) { m_userId.store(id); }
  uint32_t UserId() const { return m_userId.load(); }

  // Registers (or with null removes) the sink of one routed kind; false for a kind that is not routed.
  bool SetSink(uint32_t kind, ILiveRecordSink* sink);

  // Closes the link as Close does, then connects a fresh socket to the stored address and port; the
  // registration goes out when the connect succeeds. A failed connect reports status 5. UI thread only.
  void ConnectToServer();
  // Closes the socket, routes every record already framed and ends the decoding threads before it returns.
  // No notification follows.
  void Close();

  // Routes every record framed so far to its sink, in order, before it returns: the decoding threads hand
  // on what they are decoding and end, and what they had not reached is decoded here. UI thread only, never
  // from inside a sink.
  void DispatchEvents();

  // Records framed and not yet routed (or dropped).
  uint64_t RecordsInFlight() const;
  bool DecoderRunning() const { return m_decoder.IsRunning(); }

 signals:
  // The registration went out on a fresh connection: the link works again until it reports status 5.
  void registered();
  // Queued to RouteHandedOver by a connection made once (see CReplyQueue::drainWanted).
  void routeWanted(QPrivateSignal);

 protected:
  void OnConnected() override;
  void OnConnectFailed() override;
  void OnClosed() override;
  void OnPacketsQueued() override;
  void OnHardSendError() override;
  bool HoldReceive() override;

 private:
  // On a decoding thread: appends a batch to the hand-over and schedules its routing.
  void HandOver(std::vector<LinkPacket>& batch);
  // On the UI thread: routes what has been handed over, then reads again if the link had held back.
  void RouteHandedOver();
  void Route(const LinkPacket& record) const;

  std::atomic<uint32_t> m_userId{0xFFFFFFFFu};
  std::array<ILiveRecordSink*, kRoutedKinds.size()> m_sinks{};

  std::mutex m_handOverLock;  // covers m_handedOver and m_routeScheduled
  std::vector<LinkPacket> m_handedOver;
  bool m_routeScheduled = false;

  // UI thread only.
  std::vector<LinkPacket> m_routing;
  bool m_inRoute = false;
  uint64_t m_routedTotal = 0;  // records taken from the hand-over, routed or dropped
  bool m_holding = false;      // a read was held back for the records in flight
  bool m_registered = false;   // the registration went out on this connection
  uint64_t m_framedAtRegistration = 0;

  CEventDecoder m_decoder;
};
