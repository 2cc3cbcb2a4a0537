// Helpers of the link tests: a scriptable fake transport, a loopback peer on a QTcpServer, packets to send.
#pragma once

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest/QTest>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "link/FieldList.h"
#include "link/LinkTransport.h"
#include "link/RequestComposer.h"

// The far side of one fake transport. It outlives the transport, which the link may destroy at any time.
struct FakeWire {
  ILinkTransportEvents* events = nullptr;  // null once the transport is gone
  std::string host;
  uint16_t port = 0;
  bool connected = false;
  bool closed = false;
  std::thread::id createdOn;

  std::string written;  // every byte the link handed over
  std::vector<std::thread::id> writeThreads;
  size_t room = SIZE_MAX;  // bytes taken before writes would block
  bool failWrites = false;

  std::string incoming;  // bytes waiting to be read
  size_t readChunk = SIZE_MAX;

  bool Alive() const { return events != nullptr; }
  void Connect() {
    connected = true;
    events->OnTransportConnected();
  }
  void Refuse() { events->OnTransportConnectFailed(); }
  void PeerClose() {
    connected = false;
    events->OnTransportClosed();
  }
  void Writable(size_t newRoom = SIZE_MAX) {
    room = newRoom;
    events->OnTransportWritable();
  }
  void Receive(const std::string& bytes) {
    incoming += bytes;
    events->OnTransportReadable();
  }
};

class FakeTransport final : public ILinkTransport {
 public:
  explicit FakeTransport(std::shared_ptr<FakeWire> wire) : m_wire(std::move(wire)) {}
  ~FakeTransport() override { m_wire->events = nullptr; }

  void Connect(const std::string& host, uint16_t port, ILinkTransportEvents& events) override {
    m_wire->host = host;
    m_wire->port = port;
    m_wire->events = &events;
  }
  int64_t Write(const uint8_t* data, size_t size) override {
    m_wire->writeThreads.push_back(std::this_thread::get_id());
    if (m_wire->failWrites) return kError;
    const size_t take = std::min(size, m_wire->room);
    if (take == 0) return kWouldBlock;
    if (m_wire->room != SIZE_MAX) m_wire->room -= take;
    m_wire->written.append(reinterpret_cast<const char*>(data), take);
    return static_cast<int64_t>(take);
  }
  int64_t Read(uint8_t* data, size_t size) override {
    const size_t take = std::min({size, m_wire->readChunk, m_wire->incoming.size()});
    std::copy_n(m_wire->incoming.begin(), take, data);
    m_wire->incoming.erase(0, take);
    return static_cast<int64_t>(take);
  }
  void Close() override {
    m_wire->closed = true;
    m_wire->events = nullptr;
  }

 private:
  std::shared_ptr<FakeWire> m_wire;
};

// Hands out fake transports and keeps the far side of each.
struct FakeNet {
  std::vector<std::shared_ptr<FakeWire>> wires;

  LinkTransportFactory Factory() {
    return [this] {
      auto wire = std::make_shared<FakeWire>();
      wire->createdOn = std::this_thread::get_id();
      wires.push_back(wire);
      return std::unique_ptr<ILinkTransport>(std::make_unique<FakeTransport>(wire));
    };
  }
  FakeWire& Last() { return *wires.back(); }
};

// A packet with one "n" field, as a reply or a live record of type.
std::string MakePacket(uint32_t type, const std::string& n, uint32_t account = 0);

// A loopback server on a free port that keeps every accepted connection and what it received.
class LoopbackPeer {
 public:
  LoopbackPeer();
  uint16_t Port() const { return m_server.serverPort(); }
  size_t Connections() const { return m_sockets.size(); }
  QTcpSocket& Socket(size_t index) { return *m_sockets.at(index); }

  // Waits until connection index has received count bytes, and returns all it has received.
  std::string ReadAtLeast(size_t index, size_t count, int timeoutMs = 5000);
  void Send(size_t index, const std::string& bytes);

 private:
  std::string& Received(size_t index);

  QTcpServer m_server;
  std::vector<QTcpSocket*> m_sockets;  // children of the server
  std::vector<std::string> m_received;
};

// The TCP transport, counting the connect attempts of a link.
LinkTransportFactory CountingTcpFactory(int& attempts);

// A port on which nothing listens: bound once, then released.
uint16_t RefusingPort();
