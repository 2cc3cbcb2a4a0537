#include <algorithm>

#include <QAbstractSocket>
#include <QString>
#include <QTcpSocket>

#include "link/LinkTransport.h"

namespace {

// How many bytes the socket may hold unsent before writes are refused; the link keeps the rest in its own
// queue, so a slow peer shows up as partial sends instead of an unbounded buffer.
constexpr qint64 kWriteBufferLimit = 256 * 1024;
// How many received bytes the socket holds before it stops reading: a link that holds its receive back
// leaves the rest to the kernel, and so to the peer's flow control.
constexpr qint64 kReadBufferLimit = 256 * 1024;

// Notifications that are being delivered on this thread. A transport destroyed inside one must not delete
// its socket, which is still inside its own signal.
thread_local int t_deliveryDepth = 0;

class CTcpTransport final : public ILinkTransport {
 public:
  CTcpTransport() : m_socket(new QTcpSocket) { m_socket->setReadBufferSize(kReadBufferLimit); }

  ~CTcpTransport() override {
    Detach();
    m_socket->abort();
    if (t_deliveryDepth > 0)
      m_socket->deleteLater();
    else
      delete m_socket;
  }

  void Connect(const std::string& host, uint16_t port, ILinkTransportEvents& events) override {
    Detach();
    m_socket->abort();
    m_connected = false;
    m_blocked = false;
    ILinkTransportEvents* target = &events;
    // No lambda touches this after delivering: the link may destroy the transport inside a notification.
    QObject::connect(m_socket, &QAbstractSocket::connected, &m_context, [this, target] {
      m_connected = true;
      Deliver([target] { target->OnTransportConnected(); });
    });
    QObject::connect(m_socket, &QAbstractSocket::errorOccurred, &m_context,
                     [this, target](QAbstractSocket::SocketError) {
                       if (m_connected || m_failed) return;  // an established link ends with disconnected
                       m_failed = true;
                       Deliver([target] { target->OnTransportConnectFailed(); });
                     });
    QObject::connect(m_socket, &QAbstractSocket::disconnected, &m_context, [this, target] {
      if (!m_connected) return;
      m_connected = false;
      Deliver([target] { target->OnTransportClosed(); });
    });
    QObject::connect(m_socket, &QIODevice::readyRead, &m_context,
                     [target] { Deliver([target] { target->OnTransportReadable(); }); });
    QObject::connect(m_socket, &QIODevice::bytesWritten, &m_context, [this, target](qint64) {
      if (!m_blocked || m_socket->bytesToWrite() >= kWriteBufferLimit) return;
      m_blocked = false;
      Deliver([target] { target->OnTransportWritable(); });
    });
    m_failed = false;
    m_socket->connectToHost(QString::fromStdString(host), port);
  }

  int64_t Write(const uint8_t* data, size_t size) override {
    if (!m_connected) return m_socket->state() == QAbstractSocket::UnconnectedState ? kError : kWouldBlock;
    const qint64 room = kWriteBufferLimit - m_socket->bytesToWrite();
    if (room <= 0) {
      m_blocked = true;
      return kWouldBlock;
    }
    const qint64 take = std::min<qint64>(room, static_cast<qint64>(size));
    const qint64 written = m_socket->write(reinterpret_cast<const char*>(data), take);
    if (written < 0) return kError;
    if (written < static_cast<qint64>(size)) m_blocked = true;
    return written == 0 ? kWouldBlock : written;
  }

  int64_t Read(uint8_t* data, size_t size) override {
    const qint64 got = m_socket->read(reinterpret_cast<char*>(data), static_cast<qint64>(size));
    return got < 0 ? kError : got;
  }

  void Close() override {
    Detach();
    m_socket->abort();
    m_connected = false;
  }

 private:
  template <typename F>
  static void Deliver(F&& call) {
    ++t_deliveryDepth;
    call();
    --t_deliveryDepth;
  }

  void Detach() { QObject::disconnect(m_socket, nullptr, &m_context, nullptr); }

  QTcpSocket* m_socket;
  // Receiver of every connection to the socket, so that Detach and the destructor cut exactly those.
  QObject m_context;
  bool m_connected = false;
  bool m_failed = false;
  bool m_blocked = false;
};

}  // namespace

std::unique_ptr<ILinkTransport> CreateTcpTransport() { return std::make_unique<CTcpTransport>(); }
