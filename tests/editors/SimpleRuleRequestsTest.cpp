// What the switch-mask editors ask before they send, without a window: the addresses of the confirmation.
#include "editors/simplerule/SimpleRuleRequests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/TextHelpers.h"
#include "res/StringTable.h"

namespace {

uint32_t MachineIp(int n) { return *ParseIp("10.1." + std::to_string(n / 250) + "." + std::to_string(n % 250 + 1)); }

TEST(SimpleRuleConfirmTest, AddressesFiveToALineAndAtMost152) {
  auto list = [](size_t count) {
    std::vector<uint32_t> addresses;
    for (size_t n = 0; n < count; ++n) addresses.push_back(MachineIp(static_cast<int>(n)));
    return MachineConfirmText(addresses);
  };
  const std::u16string head = LoadStr(181);
  EXPECT_EQ(list(5), head + u"10.1.0.1,10.1.0.2,10.1.0.3,10.1.0.4,10.1.0.5\r\n");
  // A full line ends in a break, an unfinished one keeps its trailing comma.
  EXPECT_EQ(list(6), head + u"10.1.0.1,10.1.0.2,10.1.0.3,10.1.0.4,10.1.0.5\r\n10.1.0.6,");
  const std::u16string many = list(200);
  EXPECT_TRUE(many.ends_with(u"10.1.0.150\r\n10.1.0.151,10.1.0.152,  ..."));
  EXPECT_EQ(many.find(u"10.1.0.153"), std::u16string::npos);
  EXPECT_FALSE(list(151).ends_with(u"..."));
  // The dots appear once the count reaches 152, even with no address left out.
  EXPECT_TRUE(list(152).ends_with(u"10.1.0.152,  ..."));
}

}  // namespace
