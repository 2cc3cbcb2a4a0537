// The console's command link to the server (port 8082): logs in by itself on every successful connect,
// retries a failed connect four times, queues bytes the socket cannot take yet, frames replies into its
// parser and wakes its worker, which hands them on decoded.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "link/LinkSocket.h"
#include "link/LinkWorker.h"

class CServerLink : public CLinkSocket {
  Q_OBJECT

 public:
  static constexpr uint16_t kDefaultPort = 8082;
  // States. 3 exists only as a status code, yet counts as logged in (IsLoggedIn).
  static constexpr uint32_t kDisconnected = 0;
  static constexpr uint32_t kConnected = 2;  // the login has been sent
  static constexpr uint32_t kLoggedIn = 4;
  // Retries after a failed first attempt, so a connect makes at most five attempts.
  static constexpr int kMaxRetries = 4;

  explicit CServerLink(QObject* parent = nullptr);
  // Stops the worker first, then closes the socket.
  ~CServerLink() override;

  uint32_t GetState() const { return m_state.load(); }
  // Whether requests may go out: the state is past kConnected.
  bool IsLoggedIn() const { return GetState() > kConnected; }
  // The dispatcher sets 4 when the login reply has been handled.
  void SetState(uint32_t state) { m_state.store(state); }

  // A complete MSG_LOGIN packet, sent on every successful connect.
  void SetLoginPacket(std::string packet);

  // Closes the socket if one is open, drops received and queued data and every waiting byte, sets the state
  // to 0 (nothing is sent until the new connection has sent its login), and starts a connect on a fresh
  // socket. Only on the UI thread; from another thread use RequestReconnect.
  void Reconnect();
  // Hands a reconnect to the UI thread; safe from any thread.
  void RequestReconnect();

  // Sends one whole packet. Dropped without a report when the state is 0 or the packet is empty. Safe from
  // any thread: the packet goes behind the bytes that wait, and the socket is only touched on the UI thread.
  void SendString(std::string packet);

  // The header of the next complete reply or null, decoded on the calling thread; type := its m_dwType or 0.
  // The header stays valid until the next call. Used by the worker.
  const PacketHeader* PopMessage(uint32_t& type, FieldList& list);

  CLinkWorker& Worker() { return m_worker; }

  // Exit: stops the worker (waiting for its thread without a time limit), then closes the socket; state 0.
  void Shutdown();

 signals:
  void connectGivenUp();  // WM_USER+101
  void connected();       // WM_USER+102
  // Queued to Reconnect by a connection made once (see CReplyQueue::drainWanted).
  void reconnectWanted(QPrivateSignal);

 protected:
  void OnConnected() override;
  void OnConnectFailed() override;
  void OnClosed() override;
  void OnPacketsQueued() override;
  void OnHardSendError() override;

 private:
  // Status 0; its text says when changes sent just before may not have reached the server.
  void ReportLinkLoss();

  std::atomic<uint32_t> m_state{kDisconnected};
  int m_retryCount = 0;  // UI thread only
  std::mutex m_loginLock;
  std::string m_loginPacket;
  CLinkWorker m_worker;
};
