// Live log records of every kind the event link carries (web, mail, chat, QQ, game, file transfer, alarm),
// made up for the machines of the data set so that they land under a machine in the console's live views.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "link/FieldList.h"

class CMachineItem;
class CRequestComposer;

struct LiveRecord {
  uint32_t kind = 0;
  uint32_t service = 0;
  uint32_t ip = 0;  // network byte order
  uint8_t mac[6] = {};
  uint32_t flags = 0;    // kActionBlock, kActionAlarm (common/RuleAction.h)
  char account[8] = {};  // the internet account name, not NUL-terminated
  int32_t group = 0;     // of the machine, for the sessions that may see it
  uint64_t time = 0;     // local FILETIME; 0 stamps the time of packing
  FieldList fields;
};

class CLiveRecordMaker {
 public:
  static constexpr std::array<uint32_t, 7> kKinds = {4930, 4946, 4962, 4963, 4978, 4994, 5010};

  explicit CLiveRecordMaker(uint32_t seed) : random_(seed) {}

  // A record of kind from one of the machines; false for another kind or without machines.
  bool Make(uint32_t kind, const std::vector<CMachineItem*>& machines, LiveRecord& out);
  // The kinds in turn, one per call.
  uint32_t NextKind() { return kKinds[next_++ % kKinds.size()]; }

 private:
  template <typename T, size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[std::uniform_int_distribution<size_t>(0, N - 1)(random_)];
  }
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  std::string TrafficPart(const CMachineItem& machine, const char* host, const char* serverIp, int protocol, int port);

  std::mt19937 random_;
  size_t next_ = 0;
};

// The record as the packet the server sends: header words from the record, body from its fields.
size_t PackLiveRecord(CRequestComposer& composer, const LiveRecord& record, std::string& out);
