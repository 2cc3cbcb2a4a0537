// Writes the seed corpora of the fuzz targets that take decoded packets or the event link's stream, from what the
// console composes and what the server stand-in answers over its demo data:
//   make-message-corpus <fuzz folder>
// writes sim/corpus/SimRequestFuzz, link/corpus/ReplyDispatcherFuzz and console/corpus/EventLinkRowsFuzz.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/AdvRule.h"
#include "common/AdvRuleManager.h"
#include "common/MachineManager.h"
#include "common/PurViewManager.h"
#include "common/XMLparse/XmlElement.h"
#include "fuzz/FuzzMessages.h"
#include "link/MessageTypes.h"
#include "link/RequestComposer.h"
#include "sim/DemoData.h"
#include "sim/LiveRecords.h"
#include "sim/SimData.h"
#include "sim/SimHandlers.h"

namespace {

namespace fs = std::filesystem;

struct Decoded {
  uint32_t type;
  FieldList fields;
};

// The packets as a receiver pops them.
std::vector<Decoded> Decode(const std::vector<std::string>& packets) {
  std::vector<Decoded> out;
  for (const std::string& packet : packets) {
    CPacketParser parser;
    std::vector<uint8_t> bytes(packet.begin(), packet.end());
    size_t remaining = 0;
    parser.Feed(bytes.data(), bytes.size(), remaining);
    FieldList fields;
    while (const PacketHeader* header = parser.Pop(fields)) out.push_back({header->m_dwType, fields});
  }
  return out;
}

std::string Messages(const std::vector<Decoded>& messages) {
  std::string out;
  for (const Decoded& m : messages) AppendFuzzMessage(m.type, m.fields, out);
  return out;
}

void Write(const fs::path& folder, const std::string& name, const std::string& bytes) {
  fs::create_directories(folder);
  std::ofstream(folder / name, std::ios::binary) << bytes;
}

std::string Login(CRequestComposer& composer, const char* name, const char* password) {
  CPurViewManager rights;
  rights.SetUserName(name);
  rights.SetPassword(PasswordDigest(password));
  std::string packet;
  composer.ComposeLogin(*rights.ToXml(), "COMPANY.SIEVEMARK.6.6", packet);
  return packet;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <fuzz folder>\n", argv[0]);
    return 2;
  }
  const fs::path root = argv[1];
  CSimData data;
  FillDemoData(data);
  AddBuiltInUsers(data.Users());
  CRequestComposer composer;
  CSimHandlers handlers(data, composer);
  std::shared_ptr<CPurViewManager> admin;
  data.Users().FindByName("admin", admin);

  // The load chain and the polls, as the console asks for them; and edits of each family.
  std::vector<std::string> chain;
  for (uint32_t type : {MSG_GET_SETTINGS, MSG_GET_USERS, MSG_GET_PORT_DEFINE, MSG_GET_ACCOUNTS})
    composer.ComposeSessionCommand(type, chain.emplace_back());
  composer.ComposeGetGlobalRule(0, chain.emplace_back());
  composer.ComposeGetGroupRules(0, chain.emplace_back());
  composer.ComposeGetNoBlockIps(0, chain.emplace_back());
  composer.ComposeCommand(MSG_GET_IDLE_RANGES, 0, chain.emplace_back());
  composer.ComposeGetMachineList(0, chain.emplace_back());
  for (int libtype : {3, 2, 4, 5, 6, 7, 8, 9, 10, 1}) composer.ComposeGetLibrary(0, libtype, chain.emplace_back());
  composer.ComposeLibrariesLoaded(0, chain.emplace_back());
  composer.ComposeGetOnlineList(0, chain.emplace_back());
  composer.ComposeGetGroupList(0, chain.emplace_back());

  std::vector<std::string> edits;
  composer.ComposeAddGroup(0, u"新组", edits.emplace_back());
  composer.ComposeRenameGroup(0, 1, u"财务", edits.emplace_back());
  composer.ComposeAddMachine(0, 0x6401A8C0, u"00:11:22:33:44:55", u"pc100", 1, edits.emplace_back());
  composer.ComposeMoveMachine(0, u"192.168.1.100", u"00:11:22:33:44:55", 1, 2, edits.emplace_back());
  composer.ComposeAddIpRange(0, 0x0A01A8C0, 0x1401A8C0, 2, edits.emplace_back());
  composer.ComposeSimpleRule(0, 0, -1, 0x3F, edits.emplace_back());
  composer.ComposeAddNoBlockIp(0, 0x0102A8C0, edits.emplace_back());
  composer.ComposeAddLibraryWord(0, 3, "example.com", edits.emplace_back());
  CAdvRuleManager rules(nullptr);
  auto rule = std::make_unique<CAdvRule>(nullptr);
  rule->m_strName = "night";
  rules.Add(std::move(rule));
  composer.ComposeAdvancedRule(0, 20, 3, *rules.ToXml(), edits.emplace_back());
  composer.ComposeSettingsXml(*data.Settings().GeneralToXml(), 0, edits.emplace_back());
  composer.ComposeSettingsXml(*data.Settings().NetworkToXml(), 0, edits.emplace_back());
  composer.ComposeSettingsXml(*data.Users().ToXml(), 0, edits.emplace_back());
  composer.ComposeDeleteGroupMachines(0, 2, edits.emplace_back());
  composer.ComposeDeleteGroup(0, 2, edits.emplace_back());

  const fs::path requests = root / "sim/corpus/SimRequestFuzz";
  const std::vector<Decoded> chainRequests = Decode(chain);
  const std::vector<Decoded> editRequests = Decode(edits);
  struct Session {
    const char* name;
    char choice;  // the user when the login is refused; 4: from the server's own machine
    const char* user;
    const char* password;
    const std::vector<Decoded>& requests;
  };
  for (const Session& s :
       {Session{"admin-chain", 4, "admin", "", chainRequests}, Session{"admin-edits", 4, "admin", "", editRequests},
        Session{"manager1-edits", 1, "manager1", "group1pass", editRequests},
        Session{"auditor-refused", 2, "auditor", "wrong", editRequests},
        Session{"admin-remote", 0, "admin", "", chainRequests}}) {
    std::string bytes(1, s.choice);
    bytes += Messages(Decode({Login(composer, s.user, s.password)}));
    bytes += Messages(s.requests);
    Write(requests, s.name, bytes);
  }

  // The stand-in's answers to the same requests, one file per request and one of the whole chain.
  const fs::path replies = root / "link/corpus/ReplyDispatcherFuzz";
  std::vector<Decoded> all = Decode({handlers.LoginAccepted(*admin)});
  for (const std::vector<Decoded>* list : {&chainRequests, &editRequests}) {
    for (const Decoded& request : *list) {
      CSimHandlers::Replies answer;
      handlers.Handle(request.type, request.fields, *admin, answer);
      std::vector<Decoded> decoded = Decode(answer.toSender);
      const std::vector<Decoded> echoed = Decode(answer.toSessions);
      decoded.insert(decoded.end(), echoed.begin(), echoed.end());
      if (decoded.empty()) continue;
      Write(replies, "reply-to-" + std::to_string(request.type) + "-" + std::to_string(all.size()), Messages(decoded));
      all.insert(all.end(), decoded.begin(), decoded.end());
    }
  }
  Write(replies, "login-and-chain", Messages(all));
  Write(replies, "refused", Messages(Decode({handlers.LoginRefused()})));

  // Live records of every kind for the demo machines, as the event link receives them, whole and in pieces.
  const fs::path live = root / "console/corpus/EventLinkRowsFuzz";
  CLiveRecordMaker maker(7);
  const std::vector<CMachineItem*> machines = data.ActiveMachines();
  std::string stream;
  for (int round = 0; round < 3; ++round) {
    for (uint32_t kind : CLiveRecordMaker::kKinds) {
      LiveRecord record;
      std::string packet;
      if (maker.Make(kind, machines, record) && PackLiveRecord(composer, record, packet) != 0) {
        if (round == 0) Write(live, "kind-" + std::to_string(kind), std::string(1, '\0') + packet);
        stream += packet;
      }
    }
  }
  for (int piece : {0, 7, 100}) Write(live, "every-kind-pieces-" + std::to_string(piece), char(piece) + stream);
  return 0;
}
