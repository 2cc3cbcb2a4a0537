// The console's event link to the server (port 8083): registers once after login, then receives live log
// records and routes each, on the UI thread, to the sink registered for its kind.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "link/FieldList.h"
#include "link/LinkSocket.h"
#include "link/PacketHeader.h"

// A real-time window that shows one kind of live record.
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

  explicit CEventLink(QObject* parent = nullptr);
  ~CEventLink() override;

  // The console user id sent in the registration; -1 until set.
  void SetUserId(uint32_t id) { m_userId.store(id); }
  uint32_t UserId() const { return m_userId.load(); }

  // Registers (or with null removes) the sink of one routed kind; false for a kind that is not routed.
  bool SetSink(uint32_t kind, ILiveRecordSink* sink);
  void ClearSinks();

  // Closes any open socket, then connects a fresh one to the stored address and port; the registration goes
  // out when the connect succeeds. A failed connect reports status 5. UI thread only.
  void ConnectToServer();
  // Closes the socket; no notification follows.
  void Close();

  // Routes every queued record to its sink.
  void DispatchEvents();

 protected:
  void OnConnected() override;
  void OnConnectFailed() override;
  void OnClosed() override;
  void OnPacketsQueued() override;
  void OnHardSendError() override;

 private:
  std::atomic<uint32_t> m_userId{0xFFFFFFFFu};
  std::array<ILiveRecordSink*, kRoutedKinds.size()> m_sinks{};
};
