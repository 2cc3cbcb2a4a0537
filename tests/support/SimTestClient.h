// A console stand-in for the server tests: a blocking QTcpSocket that speaks the packet format with the
// composer and the parser of lw_link_protocol, and a server stand-in on a thread of its own.
#pragma once

#include <QTcpSocket>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/PurViewManager.h"
#include "common/XMLparse/XmlElement.h"
#include "link/MessageTypes.h"
#include "link/PacketParser.h"
#include "link/RequestComposer.h"
#include "sim/DemoData.h"
#include "sim/SimData.h"
#include "sim/SimServerThread.h"

struct Reply {
  PacketHeader header;
  FieldList fields;
  uint32_t type() const { return header.m_dwType; }
  const std::string* Find(std::string_view key) const { return FindField(key, fields); }
  std::vector<std::string> All(std::string_view key) const {
    std::vector<std::string> values;
    for (const auto& field : fields)
      if (field.key == key) values.push_back(field.value);
    return values;
  }
  std::unique_ptr<CXmlElement> Xml(std::string_view key = "xml") const {
    const std::string* text = Find(key);
    return text ? XmlParseBytes(text->data(), text->size()) : nullptr;
  }
};

class TestClient {
 public:
  bool Connect(quint16 port, const QHostAddress& from = QHostAddress()) {
    if (!from.isNull()) socket_.bind(from);
    socket_.connectToHost(QHostAddress::LocalHost, port);
    return socket_.waitForConnected(5000);
  }
  quint16 LocalPort() const { return socket_.localPort(); }

  void Send(const std::string& packet) {
    socket_.write(packet.data(), static_cast<qint64>(packet.size()));
    socket_.waitForBytesWritten(5000);
  }
  // Waits until every byte has gone out; false when the connection ends first.
  bool SendAll(const std::string& bytes);
  qintptr Descriptor() const { return socket_.socketDescriptor(); }

  // The next packet, or none within the time.
  std::optional<Reply> Next(int timeoutMs = 5000);

  // Packets up to and including the first of type.
  std::vector<Reply> Until(uint32_t type);

  // The login request as the console composes it: the user name and the digest of the password.
  void SendLogin(std::string_view name, std::string_view password);
  bool Login(std::string_view name, std::string_view password);

  void Command(uint32_t type) {
    std::string packet;
    composer.ComposeCommand(type, static_cast<uint32_t>(userId), packet);
    Send(packet);
  }
  void Session(uint32_t type) {
    std::string packet;
    composer.ComposeSessionCommand(type, packet);
    Send(packet);
  }

  bool Connected() {
    if (socket_.state() == QAbstractSocket::ConnectedState) socket_.waitForReadyRead(50);
    return socket_.state() == QAbstractSocket::ConnectedState;
  }

  CRequestComposer composer;
  int32_t userId = -1;

 private:
  QTcpSocket socket_;
  CPacketParser parser_;
  std::vector<uint8_t> buffer_;
};

// Sends on a client's (non-blocking) socket, also from another thread, until everything is out; false when
// the connection ends first or nothing can be sent for 30 s.
bool SendOnDescriptor(qintptr descriptor, std::string_view bytes);

// Ephemeral ports, no live records of its own, the request log kept, no delay after failed logins, and no log
// folder.
CSimServer::Options TestServerOptions();
// A server with the demo data (or a generated set).
std::unique_ptr<CSimServerThread> StartServer(const CSimServer::Options& options, int generatedMachines = -1);
// The same with the test options, a live rate and a log folder (whose days it writes, and whose log port it
// serves, when given).
std::unique_ptr<CSimServerThread> StartServer(int generatedMachines = -1, double liveRate = 0,
                                              const std::filesystem::path& logFolder = {});
