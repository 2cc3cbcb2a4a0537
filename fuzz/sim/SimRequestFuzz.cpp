// Decoded requests of any shape to the server stand-in, as one console connection sends them: the first message
// is a login, checked as the stand-in checks it (the rights record read from its "xml", the digest compared),
// the rest are requests of the session. The first byte picks the built-in user whose session the requests run in
// when the login is refused, and whether the client is on the server's own machine, so that the handlers are
// reached either way. Every reply must be a packet that a receiver takes.
#include <cstdint>
#include <memory>

#include "common/PurViewManager.h"
#include "fuzz/FuzzMessages.h"
#include "link/RequestComposer.h"
#include "sim/DemoData.h"
#include "sim/SimData.h"
#include "sim/SimHandlers.h"
#include "sim/SimLogin.h"

namespace {

constexpr int kMaxRequests = 64;

void CheckReceivable(const std::vector<std::string>& packets) {
  for (const std::string& packet : packets) {
    CPacketParser parser;
    std::vector<uint8_t> bytes(packet.begin(), packet.end());
    size_t remaining = 0;
    if (parser.Feed(bytes.data(), bytes.size(), remaining) || remaining != 0 || parser.HasMessages() != 1)
      __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t choice = *data++;
  --size;
  CSimData simData;
  FillDemoData(simData);
  AddBuiltInUsers(simData.Users());
  CRequestComposer composer;
  CSimHandlers handlers(simData, composer);

  FuzzMessage message;
  if (!NextFuzzMessage(data, size, message)) return 0;
  std::shared_ptr<CPurViewManager> user = CheckLogin(message.fields, simData.Users(), (choice & 4) != 0);
  if (user) {
    CheckReceivable({handlers.LoginAccepted(*user)});
  } else {
    static const char* const kUsers[] = {"admin", "manager1", "auditor"};
    if ((choice & 3) == 3 || !simData.Users().FindByName(kUsers[choice & 3], user)) return 0;
  }
  // The session keeps the record of its login, whatever a handler does to the users.
  const CPurViewManager session(*user);
  for (int i = 0; i < kMaxRequests && NextFuzzMessage(data, size, message); ++i) {
    CSimHandlers::Replies replies;
    handlers.Handle(message.type, message.fields, session, replies);
    CheckReceivable(replies.toSender);
    CheckReceivable(replies.toSessions);
  }
  return 0;
}
