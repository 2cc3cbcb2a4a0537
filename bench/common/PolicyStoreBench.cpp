// Loading a policy store of 10,000 machines in 99 groups from the machine-list replies, one XML text per machine
// as each "xml" field carries it, and looking machines up by IPv4 address and by MAC key.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/AnsiCodec.h"
#include "common/MachineManager.h"
#include "common/TextHelpers.h"
#include "common/XMLparse/XmlElement.h"

namespace {

constexpr int kMachines = 10000;
constexpr int kGroupsInUse = 99;
constexpr int kTrafficTypes = 16;

uint32_t MachineIp(int n) {
  const uint8_t bytes[4] = {10, static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
  uint32_t ip;
  std::memcpy(&ip, bytes, 4);  // network byte order in memory
  return ip;
}

void MachineMac(int n, uint8_t mac[6]) {
  const uint8_t bytes[6] = {0x00,
                            0x1A,
                            static_cast<uint8_t>(n >> 24),
                            static_cast<uint8_t>(n >> 16),
                            static_cast<uint8_t>(n >> 8),
                            static_cast<uint8_t>(n)};
  std::memcpy(mac, bytes, 6);
}

// One machine element as the server sends it: "MI", then its own rule set with "RI" and 16 bandwidth slots.
std::string MachineField(int n) {
  uint8_t mac[6];
  MachineMac(n, mac);
  std::string mi;
  AppendIp(mi, MachineIp(n));
  AppendMac(mi, mac);
  AppendIp(mi, MachineIp(n));
  AppendInt(mi, n % kGroupsInUse);
  AppendInt(mi, 0);
  AppendInt(mi, 0);
  AppendInt(mi, 0);
  AppendString(mi, ToAnsi(n % 2 ? u"财务部-PC" : u"WORKSTATION-") + std::to_string(n));
  AppendString(mi, n % 3 ? std::string() : ToAnsi(u"张三"));

  auto machine = std::make_unique<CXmlElement>(nullptr, u"CMachineControl");
  machine->SetAttribute(u"MI", FromAnsi(mi));
  auto rule = std::make_unique<CXmlElement>(nullptr, u"CRule");
  rule->SetAttribute(u"RI", FromAnsi("1/1/" + std::to_string(n * 7919LL) + "/1033426516727296056/0/iprule"));
  auto bandwidth = std::make_unique<CXmlElement>(nullptr, u"CBandWidthManager");
  for (int type = 0; type < kTrafficTypes; ++type) {
    auto slot = std::make_unique<CXmlElement>(nullptr, u"FS");
    slot->SetAttribute(u"FT", FromAnsi(std::to_string(type)));
    slot->SetAttribute(u"FV", FromAnsi(std::to_string((n + type) % 2) + "/1/2000/4000/0/300/100/300/8"));
    bandwidth->AddChild(std::move(slot));
  }
  rule->AddChild(std::move(bandwidth));
  machine->AddChild(std::move(rule));
  std::u16string text;
  machine->ToString(text, false);
  return ToUtf8(text);
}

const std::vector<std::string>& MachineFields() {
  static const std::vector<std::string> fields = [] {
    std::vector<std::string> out;
    out.reserve(kMachines);
    for (int n = 0; n < kMachines; ++n) out.push_back(MachineField(n));
    return out;
  }();
  return fields;
}

// What the login reply and replies 37/39 do to the store: empty it, recreate the groups, add every machine.
void Load(CMachineManager& store) {
  store.RemoveAllMachines();
  store.CreateDefaultGroups();
  for (const std::string& field : MachineFields()) {
    auto element = XmlParseBytes(field.data(), field.size());
    if (element) store.LoadMachine(*element);
  }
}

void BM_LoadMachines(benchmark::State& state) {
  const auto& fields = MachineFields();
  size_t bytes = 0;
  for (const auto& field : fields) bytes += field.size();
  CMachineManager store;
  for (auto _ : state) {
    Load(store);
    benchmark::DoNotOptimize(store.GetMachineCount());
  }
  if (store.GetMachineCount() != kMachines) state.SkipWithError("not every machine was loaded");
  state.SetItemsProcessed(state.iterations() * kMachines);  // machines per second
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_LoadMachines)->Unit(benchmark::kMillisecond);

// Keys in a shuffled order, so the lookups do not walk the table in its own order.
template <typename Key>
std::vector<Key> Shuffled(Key (*make)(int)) {
  std::vector<Key> keys;
  for (int n = 0; n < kMachines; ++n) keys.push_back(make(n));
  std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
  return keys;
}

uint64_t MacKeyOf(int n) {
  uint8_t mac[6];
  MachineMac(n, mac);
  return MacToKey(mac);
}

uint32_t IpOf(int n) { return MachineIp(n); }

template <typename Key, typename Find>
void RunLookups(benchmark::State& state, Key (*make)(int), Find find) {
  CMachineManager store;
  Load(store);
  const std::vector<Key> keys = Shuffled(make);
  size_t misses = 0;
  for (auto _ : state) {
    for (Key key : keys) {
      CMachineItem* record = find(store, key);
      misses += record == nullptr;
      benchmark::DoNotOptimize(record);
    }
  }
  if (misses) state.SkipWithError("a machine was not found");
  state.SetItemsProcessed(state.iterations() * kMachines);  // lookups per second
}

void BM_FindMachineByIp(benchmark::State& state) {
  RunLookups(state, IpOf, [](const CMachineManager& store, uint32_t ip) { return store.FindMachineByIp(ip); });
}
BENCHMARK(BM_FindMachineByIp);

void BM_FindMachineByMacKey(benchmark::State& state) {
  RunLookups(state, MacKeyOf,
             [](const CMachineManager& store, uint64_t key) { return store.FindMachineByMacKey(key); });
}
BENCHMARK(BM_FindMachineByMacKey);

}  // namespace
