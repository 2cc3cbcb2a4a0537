// The key index under the policy store: inserts, finds and erases like a map.
#include "common/KeyIndex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

// Every key still found, and only those, after each step.
void ExpectSame(const CKeyIndex& index, const std::unordered_map<uint64_t, uint32_t>& expected,
                const std::vector<uint64_t>& keys) {
  ASSERT_EQ(index.Size(), expected.size());
  for (uint64_t key : keys) {
    const uint32_t* value = index.Find(key);
    const auto it = expected.find(key);
    if (it == expected.end()) {
      EXPECT_EQ(value, nullptr) << key;
    } else {
      ASSERT_NE(value, nullptr) << key;
      EXPECT_EQ(*value, it->second) << key;
    }
  }
}

TEST(KeyIndexTest, InsertsFindsAndErasesLikeAMap) {
  // Few distinct keys in a table that grows and shrinks: long runs of neighbours, erased from every place
  // in a run, and keys 0 and the largest like any other.
  std::vector<uint64_t> keys = {0, UINT64_MAX};
  for (uint64_t i = 1; i < 300; ++i) keys.push_back(i * 0x100000001ull);
  std::mt19937 random(7);
  std::uniform_int_distribution<size_t> pick(0, keys.size() - 1);
  CKeyIndex index;
  std::unordered_map<uint64_t, uint32_t> expected;
  for (int step = 0; step < 6000; ++step) {
    const uint64_t key = keys[pick(random)];
    if (step % 3 == 2) {
      index.Erase(key);
      expected.erase(key);
    } else {
      const auto value = static_cast<uint32_t>(step);
      EXPECT_EQ(index.Insert(key, value), expected.try_emplace(key, value).second) << key;
    }
    if (step % 97 == 0) ExpectSame(index, expected, keys);
  }
  ExpectSame(index, expected, keys);
}

TEST(KeyIndexTest, AHeldValueCanBeChangedAndAnEmptyIndexFindsNothing) {
  CKeyIndex index;
  EXPECT_EQ(index.Find(5), nullptr);
  index.Erase(5);
  EXPECT_EQ(index.Size(), 0u);
  ASSERT_TRUE(index.Insert(5, 1));
  EXPECT_FALSE(index.Insert(5, 2));
  *index.Find(5) = 3;
  EXPECT_EQ(*index.Find(5), 3u);
}

}  // namespace
