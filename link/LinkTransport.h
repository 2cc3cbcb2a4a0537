// The byte stream under both links: connect, write what the peer can take, read, close, and the five
// notifications. One TCP implementation over QTcpSocket; tests put a fake in its place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Receives the notifications of one transport, always on the thread that created the transport.
class ILinkTransportEvents {
 public:
  virtual void OnTransportConnected() = 0;
  virtual void OnTransportConnectFailed() = 0;
  // Bytes are waiting: read until Read returns 0.
  virtual void OnTransportReadable() = 0;
  // A write that was refused or taken in part may be tried again.
  virtual void OnTransportWritable() = 0;
  // The peer closed an established connection.
  virtual void OnTransportClosed() = 0;

 protected:
  ~ILinkTransportEvents() = default;
};

class ILinkTransport {
 public:
  // Results of Write and Read besides a byte count.
  static constexpr int64_t kWouldBlock = -1;
  static constexpr int64_t kError = -2;

  virtual ~ILinkTransport() = default;

  // Starts an asynchronous connect; the outcome arrives as OnTransportConnected or OnTransportConnectFailed.
  // events must outlive the transport.
  virtual void Connect(const std::string& host, uint16_t port, ILinkTransportEvents& events) = 0;
  // The number of bytes taken (1..size), kWouldBlock when none can be taken now, kError on a hard error.
  virtual int64_t Write(const uint8_t* data, size_t size) = 0;
  // The number of bytes read (0 when none are waiting), or kError.
  virtual int64_t Read(uint8_t* data, size_t size) = 0;
  // Closes the connection; no notification follows, not even for a close already under way.
  virtual void Close() = 0;
};

using LinkTransportFactory = std::function<std::unique_ptr<ILinkTransport>()>;

// A transport over a fresh QTcpSocket, owned by the calling thread, which must run a Qt event loop.
std::unique_ptr<ILinkTransport> CreateTcpTransport();
