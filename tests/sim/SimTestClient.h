// A console stand-in for the server tests: a blocking QTcpSocket that speaks the packet format with the
// composer and the parser of lw_protocol, and a server stand-in on a thread of its own.
#pragma once

#include <QTcpSocket>

#include <chrono>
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

  // The next packet, or none within the time.
  std::optional<Reply> Next(int timeoutMs = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      if (parser_.HasMessages() > 0) {
        Reply reply;
        if (const PacketHeader* header = parser_.Pop(reply.fields)) {
          reply.header = *header;
          return reply;
        }
        continue;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !socket_.waitForReadyRead(static_cast<int>(left.count()))) {
        if (socket_.bytesAvailable() == 0) return std::nullopt;
      }
      const QByteArray bytes = socket_.readAll();
      buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
      size_t remaining = 0;
      parser_.Feed(buffer_.data(), buffer_.size(), remaining);
      buffer_.resize(remaining);
    }
  }

  // Packets up to and including the first of type.
  std::vector<Reply> Until(uint32_t type) {
    std::vector<Reply> replies;
    while (auto reply = Next()) {
      replies.push_back(*reply);
      if (reply->type() == type) break;
    }
    return replies;
  }

  // The login request as the console composes it: the user name and the digest of the password.
  void SendLogin(std::string_view name, std::string_view password) {
    CPurViewManager rights;
    rights.SetUserName(name);
    rights.SetPassword(PasswordDigest(password));
    std::string packet;
    composer.ComposeLogin(*rights.ToXml(), "COMPANY.SIEVEMARK.6.6", packet);
    Send(packet);
  }

  bool Login(std::string_view name, std::string_view password) {
    SendLogin(name, password);
    auto reply = Next();
    if (!reply || reply->type() != MSG_LOGIN_OK) return false;
    CPurViewManager granted;
    if (!granted.FromXml(reply->Xml().get())) return false;
    userId = granted.m_nUserId;
    composer.SetSessionUserId(static_cast<uint32_t>(userId));
    return true;
  }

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

// A server on ephemeral ports with the demo data (or a generated set) and no live records of its own.
inline std::unique_ptr<CSimServerThread> StartServer(int generatedMachines = -1, double liveRate = 0) {
  auto data = std::make_unique<CSimData>();
  if (generatedMachines >= 0)
    FillGeneratedData(*data, generatedMachines);
  else
    FillDemoData(*data);
  AddBuiltInUsers(data->Users());
  CSimServer::Options options;
  options.commandPort = 0;
  options.eventPort = 0;
  options.liveRate = liveRate;
  auto server = std::make_unique<CSimServerThread>(std::move(data), options);
  return server->Start() ? std::move(server) : nullptr;
}
