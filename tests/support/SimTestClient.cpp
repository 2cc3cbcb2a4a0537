/*
 * Talks to a server over loopback as a console would. Received bytes gather in buffer_, the parser
 * turns them into packets, and Next hands these out one at a time; Until and Login are built on
 * it. A successful Login also stores the granted user id, which later commands carry. StartServer
 * fills a data set before the server thread takes ownership of it.
 */
#include "tests/support/SimTestClient.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

std::optional<Reply> TestClient::Next(int timeoutMs) {
  // Fixed once for the whole call, so a packet arriving in many pieces does not extend the wait.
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
      // Bytes that arrived before a timeout or disconnect are still parsed; only an empty socket
      // ends the call.
      if (socket_.bytesAvailable() == 0) return std::nullopt;
    }
    const QByteArray bytes = socket_.readAll();
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    size_t remaining = 0;
    parser_.Feed(buffer_.data(), buffer_.size(), remaining);
    // Keeps the first remaining bytes for the next round, which relies on Feed leaving the
    // unparsed tail at the front.
    buffer_.resize(remaining);
  }
}

std::vector<Reply> TestClient::Until(uint32_t type) {
  std::vector<Reply> replies;
  // The time limit holds for each packet, not the sum; after a timeout the list ends without a
  // reply of type.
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

bool TestClient::SendAll(const std::string& bytes) {
  socket_.write(bytes.data(), static_cast<qint64>(bytes.size()));
  while (socket_.bytesToWrite() > 0) {
    if (!socket_.waitForBytesWritten(30000)) return false;
  }
  return true;
}

bool SendOnDescriptor(qintptr descriptor, std::string_view bytes) {
  const int fd = static_cast<int>(descriptor);
  for (size_t at = 0; at < bytes.size();) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a SIGPIPE
    // that would end the test program.
    const ssize_t sent = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (sent > 0) {
      at += static_cast<size_t>(sent);
      continue;
    }
    pollfd writable{fd, POLLOUT, 0};
    // A full send buffer or an interrupted call leads to a wait for room and another try from the
    // same offset.
    if (sent == 0 || (errno != EAGAIN && errno != EINTR) || ::poll(&writable, 1, 30'000) <= 0) return false;
    if (writable.revents & (POLLERR | POLLHUP)) return false;
  }
  return true;
}

CSimServer::Options TestServerOptions() {
  CSimServer::Options options;
  options.commandPort = 0;
  options.eventPort = 0;
  options.logPort = 0;
  options.liveRate = 0;
  options.requestLogLimit = 1 << 18;
  options.loginDelayMs = 0;  // tests of the delay set their own
  return options;
}

std::unique_ptr<CSimServerThread> StartServer(const CSimServer::Options& options, int generatedMachines) {
  auto data = std::make_unique<CSimData>();
  // Zero still selects the generated set; only a negative count gives the demo data.
  if (generatedMachines >= 0)
    FillGeneratedData(*data, generatedMachines);
  else
    FillDemoData(*data);
  AddBuiltInUsers(data->Users());
  auto server = std::make_unique<CSimServerThread>(std::move(data), options);
  return server->Start() ? std::move(server) : nullptr;
}

std::unique_ptr<CSimServerThread> StartServer(int generatedMachines, double liveRate,
                                              const std::filesystem::path& logFolder) {
  CSimServer::Options options = TestServerOptions();
  options.liveRate = liveRate;
  options.logFolder = logFolder;
  return StartServer(options, generatedMachines);
}
