/*
 * Builds one-field packets and runs a loopback peer that accepts connections through the Qt event
 * loop, which ReadAtLeast keeps turning while it waits.
 */
#include "tests/support/LinkTestUtil.h"

std::string MakePacket(uint32_t type, const std::string& n, uint32_t account) {
  static CRequestComposer composer;
  FieldList fields;
  AddStringField("n", n, fields);
  std::string packet;
  composer.PackMessage(fields, packet, type, 0, account);
  return packet;
}

LoopbackPeer::LoopbackPeer() {
  m_server.listen(QHostAddress::LocalHost, 0);
  QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) m_sockets.push_back(socket);
  });
}

// Bytes add up across calls, so count is a total: with 10 already received, asking for 15 waits
// for 5 more. A timeout returns the shorter text.
std::string LoopbackPeer::ReadAtLeast(size_t index, size_t count, int timeoutMs) {
  std::string& got = Received(index);
  (void)QTest::qWaitFor(
      [&] {
        // The connection may still be unaccepted, so the index is checked at every poll.
        if (index < m_sockets.size()) got += m_sockets[index]->readAll().toStdString();
        return got.size() >= count;
      },
      timeoutMs);
  return got;
}

void LoopbackPeer::Send(size_t index, const std::string& bytes) {
  m_sockets.at(index)->write(bytes.data(), static_cast<qint64>(bytes.size()));
  m_sockets.at(index)->flush();
}

std::string& LoopbackPeer::Received(size_t index) {
  if (m_received.size() <= index) m_received.resize(index + 1);
  return m_received[index];
}

// The factory holds the counter by reference, so attempts must outlive it.
LinkTransportFactory CountingTcpFactory(int& attempts) {
  return [&attempts] {
    ++attempts;
    return CreateTcpTransport();
  };
}

uint16_t RefusingPort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  const uint16_t port = probe.serverPort();
  probe.close();
  return port;
}
