// The socket side that both links share: one transport at a time, the receive buffer and its streaming
// framer into the parser, the composer, and the pending-byte queue with its send loop. Lives on the UI thread.
#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "common/CriticalLock.h"
#include "link/LinkTransport.h"
#include "link/PacketHeader.h"
#include "link/PacketParser.h"
#include "link/RequestComposer.h"

class CLinkSocket : public QObject, protected ILinkTransportEvents {
  Q_OBJECT

 public:
  // Holds one whole packet of the longest legal body, so that a stream never loses its framing.
  static constexpr size_t kReceiveBufferSize = kPacketHeaderSize + kMaxWireBodyLength;

  CLinkSocket(uint16_t defaultPort, QObject* parent);
  ~CLinkSocket() override;

  // Narrow host text (name or dotted address) and port of the next connect.
  void SetAddress(const std::string& address);
  std::string Address() const;
  void SetPort(uint16_t port);
  uint16_t Port() const;
  // Replaces the TCP transport, e.g. by a fake in tests. Takes effect at the next connect.
  void SetTransportFactory(LinkTransportFactory factory);

  CRequestComposer& Composer() { return m_composer; }
  CPacketParser& Parser() { return m_parser; }
  const CPacketParser& Parser() const { return m_parser; }

  // Loads the status text of code (0 -> 140, 2 -> 216, 3 -> 218, 4 -> 217, 5 -> 406, any other -> 215) and
  // emits statusReport. May be called from any thread; the signal is queued to receivers on other threads.
  void ReportLinkStatus(int code);
  static uint32_t StatusTextId(int code);

 signals:
  // The status code and its text for the main window's status line.  // WM_USER+258
  void statusReport(int code, const QString& text);
  // Queued to SendPending by a connection made once (see CReplyQueue::drainWanted).
  void sendWanted(QPrivateSignal);

 protected:
  // Closes any open transport (no notification follows), empties the receive buffer, the parser's queue and,
  // under the lock, the pending queue; then opens a fresh transport and starts a connect to the stored
  // address and port.
  void OpenAndConnect();
  // Closes the transport, if any, and gives the received partial data up.
  void CloseTransport();

  // Appends packet behind the waiting bytes and runs the send loop; from another thread the loop is handed
  // to the owning thread. A hard error on the owning thread calls OnHardSendError.
  void QueuePacket(std::string packet);
  bool OnOwnerThread() const;
  // The link's lock (recursive): held by a link across its own check of whether a packet may go out and
  // QueuePacket, so that no packet slips in between a reconnect and the next login.
  CCriticalLock& LinkLock() const { return m_lock; }

  // What the links do with the notifications.
  virtual void OnConnected() = 0;
  virtual void OnConnectFailed() = 0;
  virtual void OnClosed() = 0;
  // The parser holds packets after a receive.
  virtual void OnPacketsQueued() = 0;
  // A send failed with an error other than "would block", while sending a new packet.
  virtual void OnHardSendError() = 0;
  // Asked before each read: true leaves further bytes in the transport, and so holds the peer back, while
  // the link still has too many records to handle. Reading goes on with ReceiveWaiting.
  virtual bool HoldReceive() { return false; }
  // Reads and frames what the transport holds, as a readable notification does; with overrideHold even
  // while HoldReceive says to hold.
  void ReceiveWaiting(bool overrideHold = false);

 private:
  enum class SendResult { kIdle, kBlocked, kError };

  void OnTransportConnected() override;
  void OnTransportConnectFailed() override;
  void OnTransportReadable() override;
  void OnTransportWritable() override;
  void OnTransportClosed() override;

  // Under the lock: sends the queue's entries from the front until it is empty, the transport would block,
  // or an error occurs.
  SendResult RunSendLoop();
  // The send loop of a new packet: a hard error is the link's to handle.
  void SendPending();
  void ClearPending();

  mutable CCriticalLock m_lock;  // covers the pending queue, the address and every send
  std::deque<std::string> m_pending;
  size_t m_frontSent = 0;  // bytes of the first entry that have gone out
  bool m_inSendLoop = false;

  std::string m_address;
  std::atomic<uint16_t> m_port;
  LinkTransportFactory m_factory;
  std::unique_ptr<ILinkTransport> m_transport;
  uint64_t m_generation = 0;  // changes whenever the transport is closed or replaced

  std::vector<uint8_t> m_buffer;
  size_t m_fill = 0;

  CRequestComposer m_composer;
  CPacketParser m_parser;
};
