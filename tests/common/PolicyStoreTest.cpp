// The policy store: machines found by address, MAC and name through adds, moves, re-keys, deletes and reloads.
#include "common/PolicyStore.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>

#include "common/MachineManager.h"
#include "common/TextHelpers.h"
#include "common/XMLparse/XmlElement.h"

namespace {

// Drives the store through its lookups by address, MAC and name, and checks that the machine count
// and the MAC index keep step with every add, replacement, re-key and deletion. Most tests use a
// fixture whose CMachineManager already has its groups and global rule set; they fill it through
// Add and then work on the store's records through plain pointers. Later tests cover emptying and
// resetting the store, a bare CPolicyStore, the word library numbering and the filters that cut a
// query's sets down to the groups in the rights record.
uint32_t Ip(const char* text) { return *ParseIp(text); }

// Wraps the six bytes so that a MAC can be passed and returned by value, which a bare array
// cannot.
struct MacBytes {
  uint8_t b[6];
};
// Only the last byte varies, so M(1) is 00:11:22:33:44:01, and no argument can give the zero MAC.
MacBytes M(uint8_t last) { return {{0x00, 0x11, 0x22, 0x33, 0x44, last}}; }
constexpr MacBytes kNoMac = {};

class PolicyStoreTest : public ::testing::Test {
 protected:
  // Builds a record the store does not hold yet. The rule set pointers are read from the store at
  // the time of the call, so after RemoveAllMachines the groups must be created again first, or
  // both would be null.
  std::unique_ptr<CMachineItem> Record(const char* ip, MacBytes mac, const char* name = "pc") {
    auto record = std::make_unique<CMachineItem>(&store);
    record->m_dwIp = Ip(ip);
    record->SetMac(mac.b);
    record->SetMachineName(name);
    record->m_pGlobalRule = store.GetGlobalRule();
    record->m_pGroupRule = store.GetGroupRule(0);
    return record;
  }
  // Ownership passes to the store. The returned pointer is only a view, and the tests stop using
  // it once its record is replaced or the store is emptied.
  CMachineItem* Add(const char* ip, MacBytes mac, const char* name = "pc") {
    return store.AddMachine(Record(ip, mac, name));
  }
  CMachineItem* ByMac(MacBytes mac) const { return store.FindMachineByMac(mac.b); }

  // Collects the addresses in a set, so the tests do not depend on the order of iteration; its
  // size counts distinct addresses, retired records included.
  std::set<uint32_t> Iterated() const {
    std::set<uint32_t> seen;
    CPolicyStore::MachinePosition position;
    // This must succeed on an empty store too: the reload test walks one, and there the first
    // GetNextMachine returns null.
    EXPECT_TRUE(store.GetFirstMachinePosition(position));
    while (CMachineItem* record = store.GetNextMachine(position)) seen.insert(record->m_dwIp);
    return seen;
  }

  CMachineManager store;
};

TEST_F(PolicyStoreTest, AddedMachinesAreFoundByIpMacAndName) {
  CMachineItem* a = Add("192.168.0.1", M(1), "Alpha");
  CMachineItem* b = Add("192.168.0.2", kNoMac, "beta");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(store.GetMachineCount(), 2);  // a zero MAC is still counted
  EXPECT_EQ(store.FindMachineByIp(Ip("192.168.0.1")), a);
  EXPECT_EQ(store.FindMachineByIp(Ip("192.168.0.2")), b);
  EXPECT_EQ(store.FindMachineByIp(Ip("192.168.0.3")), nullptr);
  EXPECT_EQ(ByMac(M(1)), a);
  EXPECT_EQ(store.FindMachineByMacKey(MacToKey(M(1).b)), a);
  EXPECT_EQ(ByMac(kNoMac), nullptr);  // no entry for a zero MAC
  EXPECT_EQ(store.FindMachineByName("ALPHA"), a);
  // A name has to match as a whole; a prefix finds nothing.
  EXPECT_EQ(store.FindMachineByName("Alph"), nullptr);
  EXPECT_EQ(Iterated(), (std::set<uint32_t>{Ip("192.168.0.1"), Ip("192.168.0.2")}));
  EXPECT_EQ(store.AddMachine(nullptr), nullptr);
}

TEST_F(PolicyStoreTest, AddingOverAHeldAddressReplacesTheRecord) {
  Add("10.0.0.1", M(1), "first");
  CMachineItem* second = Add("10.0.0.1", M(2), "second");
  EXPECT_EQ(store.GetMachineCount(), 1);
  EXPECT_EQ(store.FindMachineByIp(Ip("10.0.0.1")), second);
  EXPECT_EQ(ByMac(M(1)), nullptr);  // the replaced record left the MAC index with it
  EXPECT_EQ(ByMac(M(2)), second);
  EXPECT_EQ(Iterated().size(), 1u);

  // Replacing a deleted record brings the address back into the count.
  store.MarkMachineDeleted(*second);
  // The deleted record still occupies its address but is no longer counted, so the next Add
  // replaces it and must also raise the count from 0 to 1.
  EXPECT_EQ(store.GetMachineCount(), 0);
  CMachineItem* third = Add("10.0.0.1", M(2), "third");
  EXPECT_EQ(store.GetMachineCount(), 1);
  EXPECT_EQ(ByMac(M(2)), third);
}

TEST_F(PolicyStoreTest, SetMachineMacMovesTheEntry) {
  CMachineItem* a = Add("10.0.0.1", M(1));
  store.SetMachineMac(a, M(9).b);
  EXPECT_EQ(ByMac(M(9)), a);
  EXPECT_EQ(ByMac(M(1)), nullptr);
  EXPECT_EQ(a->m_mac[5], 9);

  // After the record took new values in place, the same call indexes them.
  a->SetMac(M(7).b);
  // The record already says M(7) while the index still has it under M(9), so the old key cannot be
  // read from the record; the M(9) entry must go all the same.
  store.SetMachineMac(a, a->m_mac);
  EXPECT_EQ(ByMac(M(7)), a);
  EXPECT_EQ(ByMac(M(9)), nullptr);

  // Setting a zero MAC is how a machine leaves the MAC index; it stays in the store under its
  // address.
  store.SetMachineMac(a, kNoMac.b);
  EXPECT_EQ(ByMac(M(7)), nullptr);
  EXPECT_TRUE(a->IsMacZero());

  // A record that the store does not hold gets its MAC but no entry.
  CMachineItem loose(&store);
  store.SetMachineMac(&loose, M(3).b);
  EXPECT_EQ(ByMac(M(3)), nullptr);
  EXPECT_EQ(loose.m_mac[5], 3);
}

TEST_F(PolicyStoreTest, RekeyMovesTheMachineToItsNewAddress) {
  CMachineItem* old = Add("10.0.0.1", M(1), "mover");
  old->SetMarkName(std::string(23, 'k'));
  Add("10.0.0.2", M(2));
  ASSERT_EQ(store.GetMachineCount(), 2);

  // Re-keying makes a second record at the new address and leaves the old one in place as retired.
  // The MAC entry goes to the new record, and the count stays at 2 because one record became
  // inactive as another became active.
  CMachineItem* moved = store.RekeyMachine(Ip("10.0.0.1"), Ip("10.0.0.9"));
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(store.FindMachineByIp(Ip("10.0.0.9")), moved);
  EXPECT_EQ(store.FindMachineByIp(Ip("10.0.0.1")), old);  // both addresses are found
  EXPECT_EQ(ByMac(M(1)), moved);
  EXPECT_EQ(old->m_nRetired, 1);
  EXPECT_TRUE(old->IsMacZero());
  EXPECT_EQ(old->m_dwLastChangeTick, 0u);
  // Both records refer to the same rule set object, not to equal copies, so a change made through
  // one is seen through the other.
  EXPECT_EQ(&moved->GetOwnRule(), &old->GetOwnRule());
  EXPECT_EQ(moved->GetMachineName(), "mover");
  EXPECT_EQ(moved->GetMarkName(), std::string(23, 'k'));
  EXPECT_EQ(store.GetMachineCount(), 2);

  // Refused: a taken address, 0, the same address, or no machine at the old one.
  EXPECT_EQ(store.RekeyMachine(Ip("10.0.0.9"), Ip("10.0.0.2")), nullptr);
  EXPECT_EQ(store.RekeyMachine(Ip("10.0.0.9"), 0), nullptr);
  EXPECT_EQ(store.RekeyMachine(Ip("10.0.0.9"), Ip("10.0.0.9")), nullptr);
  EXPECT_EQ(store.RekeyMachine(Ip("10.0.0.77"), Ip("10.0.0.78")), nullptr);
  EXPECT_EQ(store.GetMachineCount(), 2);
  EXPECT_EQ(Iterated().size(), 3u);
}

TEST_F(PolicyStoreTest, UpdateMachineMacExchangesIdentitiesAndRepairsTheIndex) {
  CMachineItem* a = Add("10.0.0.1", M(1), "a");
  CMachineItem* b = Add("10.0.0.2", M(2), "b");
  EXPECT_FALSE(store.UpdateMachineMac(a, a));
  ASSERT_TRUE(store.UpdateMachineMac(a, b));
  EXPECT_EQ(a->GetMachineName(), "b");
  EXPECT_EQ(b->GetMachineName(), "a");
  EXPECT_EQ(ByMac(M(1)), b);
  EXPECT_EQ(ByMac(M(2)), a);
  EXPECT_EQ(store.FindMachineByIp(Ip("10.0.0.1")), a);

  // Two records with one MAC: the one that takes the identity keeps it, the other loses it.
  store.SetMachineMac(a, M(1).b);
  // Both records carry M(1) here: b since the exchange above, a through SetMachineMac. Afterwards
  // the index must lead to b, and no record has M(2) any more.
  ASSERT_TRUE(store.UpdateMachineMac(a, b));
  EXPECT_TRUE(a->IsMacZero());
  EXPECT_EQ(ByMac(M(1)), b);
  EXPECT_EQ(ByMac(M(2)), nullptr);
}

TEST_F(PolicyStoreTest, DeletingCountsOnceAndKeepsTheRecordFindable) {
  CMachineItem* a = Add("10.0.0.1", M(1));
  CMachineItem* b = Add("10.0.0.2", M(2));
  store.MarkMachineDeleted(*a);
  store.MarkMachineDeleted(*a);
  EXPECT_EQ(store.GetMachineCount(), 1);
  EXPECT_EQ(a->m_nDeleted, 1);
  EXPECT_EQ(store.FindMachineByIp(Ip("10.0.0.1")), a);
  EXPECT_EQ(ByMac(M(1)), a);

  // The flag is set directly, which leaves the count at 1. The IfActive variant must then neither
  // mark the record nor count it down, since a retired machine is already inactive.
  b->m_nRetired = 1;
  store.MarkMachineDeletedIfActive(*b);
  EXPECT_EQ(b->m_nDeleted, 0);
  EXPECT_EQ(store.GetMachineCount(), 1);

  // Starting from 1, the count goes 1, 0, 0, 0. The increment that follows must give 1; a hidden
  // negative value would show there.
  for (int i = 0; i < 3; ++i) store.DecrementMachineCount();
  EXPECT_EQ(store.GetMachineCount(), 0);  // never below 0
  store.IncrementMachineCount();
  EXPECT_EQ(store.GetMachineCount(), 1);
}

TEST_F(PolicyStoreTest, MovingAMachineToAnotherGroupKeepsItsKeys) {
  CMachineItem* a = Add("10.0.0.1", M(1));
  // The group is no key of any index, so both fields can be assigned directly. They are separate,
  // and changing the index does not change the rule set pointer.
  a->m_nGroup = 12;
  a->m_pGroupRule = store.GetGroupRule(12);
  EXPECT_EQ(store.FindMachineByIp(Ip("10.0.0.1"))->m_pGroupRule, store.GetGroupRule(12));
  EXPECT_EQ(ByMac(M(1)), a);
}

TEST_F(PolicyStoreTest, ReloadEmptiesEverythingAndRebuildsTheGroups) {
  Add("10.0.0.1", M(1));
  CMachineItem* b = Add("10.0.0.2", M(2));
  // Leaves a retired record and its successor sharing one rule set, so that emptying the store has
  // to deal with that case as well.
  store.RekeyMachine(Ip("10.0.0.2"), Ip("10.0.0.3"));
  (void)b;
  CPurViewManager* rights = store.GetPurView();
  rights->m_bSetRule = 1;

  EXPECT_TRUE(store.RemoveAllMachines());
  EXPECT_EQ(store.GetMachineCount(), 0);
  EXPECT_EQ(store.FindMachineByIp(Ip("10.0.0.1")), nullptr);
  EXPECT_EQ(ByMac(M(1)), nullptr);
  EXPECT_EQ(ByMac(M(2)), nullptr);
  // The groups and the global rule set go with the machines, so CreateDefaultGroups has to run
  // before new records are built.
  EXPECT_EQ(store.GetGroupRule(0), nullptr);
  EXPECT_EQ(store.GetGlobalRule(), nullptr);
  EXPECT_TRUE(Iterated().empty());

  store.CreateDefaultGroups();
  EXPECT_EQ(store.GetGroupCount(), 100u);
  EXPECT_NE(store.GetGlobalRule(), nullptr);
  EXPECT_EQ(store.GetPurView(), rights);  // one record, reset in place
  EXPECT_EQ(rights->m_bSetRule, 0);
  CMachineItem* again = Add("10.0.0.1", M(1));
  EXPECT_EQ(ByMac(M(1)), again);
  EXPECT_EQ(store.GetMachineCount(), 1);
}

TEST_F(PolicyStoreTest, ResetAllRulesKeepsLibrariesAndGroupNames) {
  CMachineItem* a = Add("10.0.0.1", M(1));
  a->m_dwBoundIp = Ip("10.0.0.99");
  a->GetOwnRule().m_nSwitchMask = 5;
  store.GetNeverBlocked().Add(Ip("1.1.1.1"));
  store.GetIdleRanges().Add(Ip("2.2.2.2"), Ip("2.2.2.9"));
  store.GetWordLibraries().Get(17).Add("word");
  store.GetGlobalRule()->m_nSwitchMask = 3;
  // Group 0 is in use from the start, so the reset reaches it, unlike group 5 below.
  store.GetGroupRule(0)->m_nSwitchMask = 3;
  store.GetGroupRule(5)->m_nSwitchMask = 3;  // unused groups are left alone
  store.SetGroupName(0, "office");

  store.ResetAllRules();
  EXPECT_EQ(store.GetNeverBlocked().Count(), 0u);
  EXPECT_EQ(store.GetIdleRanges().Count(), 0u);
  EXPECT_TRUE(store.GetWordLibraries().Get(17).Contains("word"));
  EXPECT_EQ(store.GetGlobalRule()->m_nSwitchMask, 0);
  EXPECT_EQ(store.GetGlobalRule()->m_nBackupMask, 0x0E5777F10EFBF038);
  EXPECT_EQ(store.GetGroupRule(0)->m_nSwitchMask, 0);
  EXPECT_EQ(store.GetGroupRule(0)->GetName(), "office");
  // The name and the used flag survive, so a reset group is still listed under its own name.
  EXPECT_EQ(store.GetGroupRule(0)->m_nUsed, 1);
  EXPECT_EQ(store.GetGroupRule(5)->m_nSwitchMask, 3);
  EXPECT_EQ(a->GetOwnRule().m_nSwitchMask, 0);
  EXPECT_EQ(a->m_dwBoundIp, a->m_dwIp);
}

TEST(PolicyStore, PlainStoreHasNoGroupsUntilTheyAreCreated) {
  CPolicyStore store;
  EXPECT_EQ(store.GetGroupRule(0), nullptr);
  // An index out of range falls back to group 0, which a bare store does not have either, so the
  // result is null.
  EXPECT_EQ(store.GetGroupRule(-1), nullptr);
  EXPECT_EQ(store.GetGlobalRule(), nullptr);
  EXPECT_EQ(store.GetPurView(), nullptr);
  EXPECT_EQ(store.GetGroupCount(), 0u);
  EXPECT_EQ(store.GetMachineCount(), 0);
  std::vector<std::string> lines;
  store.ListGroups(lines);
  EXPECT_EQ(lines, std::vector<std::string>{"-1 [] All Machine"});
}

TEST(WordLibraries, LibraryKindsFillTheirSets) {
  // Indexed by libtype - 1, as library kinds start at 1: kind 5 fills set 8 and kind 10 fills set
  // 17.
  const int expected[] = {0, 1, 2, 3, 8, 7, 6, 4, 5, 17};
  CWordLibraries libraries;
  for (int libtype = 1; libtype <= 10; ++libtype) {
    EXPECT_EQ(CWordLibraries::SetOfLibType(libtype), expected[libtype - 1]);
    EXPECT_EQ(libraries.ForLibType(libtype), &libraries.Get(expected[libtype - 1]));
  }
  for (int libtype : {0, 11, -1}) EXPECT_EQ(libraries.ForLibType(libtype), nullptr);
}

TEST_F(PolicyStoreTest, MachinesByNameOrMarkAreEveryRecordThatMatchesIgnoringAsciiCase) {
  Add("10.0.0.1", M(1), "Front")->SetMarkName("desk");
  Add("10.0.0.2", M(2), "FRONT")->SetMarkName("Desk");
  Add("10.0.0.3", M(3), "fronts");
  Add("10.0.0.4", M(4), "")->SetMarkName("");
  Add("10.0.0.5", M(5), "\xC7\xB0\xCC\xA8")->SetMarkName("\xC7\xB0\xCC\xA8");  // "前台" in CP936
  // Runs one finder through its member pointer and returns an ordered set for comparison. The set
  // starts with an address that no machine has, which shows that finders add to it without
  // clearing it.
  auto found = [&](auto find, std::string_view text) {
    std::unordered_set<uint32_t> addresses = {Ip("10.9.9.9")};  // what the set held stays
    (store.*find)(text, addresses);
    return std::set<uint32_t>(addresses.begin(), addresses.end());
  };
  using Finder = void (CPolicyStore::*)(std::string_view, std::unordered_set<uint32_t>&) const;
  const Finder byName = &CPolicyStore::FindMachinesByName;
  const Finder byMark = &CPolicyStore::FindMachinesByMark;
  EXPECT_EQ(found(byName, "front"), (std::set<uint32_t>{Ip("10.9.9.9"), Ip("10.0.0.1"), Ip("10.0.0.2")}));
  EXPECT_EQ(found(byMark, "DESK"), (std::set<uint32_t>{Ip("10.9.9.9"), Ip("10.0.0.1"), Ip("10.0.0.2")}));
  EXPECT_EQ(found(byName, "\xC7\xB0\xCC\xA8"), (std::set<uint32_t>{Ip("10.9.9.9"), Ip("10.0.0.5")}));
  EXPECT_EQ(found(byName, ""), std::set<uint32_t>{Ip("10.9.9.9")});  // not the nameless machine
  EXPECT_EQ(found(byMark, ""), std::set<uint32_t>{Ip("10.9.9.9")});
}

TEST_F(PolicyStoreTest, OnlyMachinesOfGroupsTheUserMayReadStayInAQuerysSets) {
  Add("10.0.0.1", M(1))->m_nGroup = 3;
  Add("10.0.0.2", M(2))->m_nGroup = 4;
  Add("10.0.0.3", M(3))->m_nGroup = 120;  // read as group 0
  const std::set<uint32_t> all = {Ip("10.0.0.1"), Ip("10.0.0.2"), Ip("10.0.0.3"), Ip("10.0.0.9")};
  const struct {
    int32_t readLog, group;
    std::set<uint32_t> kept;
  } cases[] = {
      {1, -1, all},
      {1, 3, {Ip("10.0.0.1")}},  // the unknown address goes too
      {1, 0, {Ip("10.0.0.3")}},
      {0, -1, {}},
      {2, -1, {}},  // only 1 is the right
      {2, 3, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.readLog << " " << c.group);
    store.GetPurView()->m_bReadLog = c.readLog;
    store.GetPurView()->m_nOPGid = c.group;
    std::unordered_set<uint32_t> addresses(all.begin(), all.end());
    store.RestrictIpSetToReadableGroups(addresses);
    EXPECT_EQ(std::set<uint32_t>(addresses.begin(), addresses.end()), c.kept);
    // Maps each MAC key back to its address so that the same expected set serves both filters. The
    // address without a record gets M(9), a MAC that no machine has, as its unknown key.
    std::map<uint64_t, uint32_t> ipOfKey;
    for (uint32_t ip : all) {
      const CMachineItem* record = store.FindMachineByIp(ip);
      ipOfKey[record ? MacToKey(record->m_mac) : MacToKey(M(9).b)] = ip;
    }
    std::unordered_set<uint64_t> keys;
    for (const auto& [key, ip] : ipOfKey) keys.insert(key);
    store.RestrictMacSetToReadableGroups(keys);
    std::set<uint32_t> keptByMac;
    for (uint64_t key : keys) keptByMac.insert(ipOfKey[key]);
    EXPECT_EQ(keptByMac, c.kept);
  }
}

}  // namespace
