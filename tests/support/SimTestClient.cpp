#include "tests/support/SimTestClient.h"

std::optional<Reply> TestClient::Next(int timeoutMs) {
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

std::vector<Reply> TestClient::Until(uint32_t type) {
  std::vector<Reply> replies;
  while (auto reply = Next()) {
    replies.push_back(*reply);
    if (reply->type() == type) break;
  }
  return replies;
}

void TestClient::SendLogin(std::string_view name, std::string_view password) {
  CPurViewManager rights;
  rights.SetUserName(name);
  rights.SetPassword(PasswordDigest(password));
  std::string packet;
  composer.ComposeLogin(*rights.ToXml(), "COMPANY.SIEVEMARK.6.6", packet);
  Send(packet);
}

bool TestClient::Login(std::string_view name, std::string_view password) {
  SendLogin(name, password);
  auto reply = Next();
  if (!reply || reply->type() != MSG_LOGIN_OK) return false;
  CPurViewManager granted;
  if (!granted.FromXml(reply->Xml().get())) return false;
  userId = granted.m_nUserId;
  composer.SetSessionUserId(static_cast<uint32_t>(userId));
  return true;
}

std::unique_ptr<CSimServerThread> StartServer(int generatedMachines, double liveRate) {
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
