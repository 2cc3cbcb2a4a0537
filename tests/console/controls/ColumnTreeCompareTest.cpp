// The tree's order of item texts, which needs no window.
#include "console/controls/ColumnTreeCtrl.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

TEST(ColumnTreeCompare, PrefixedNumbersByValueOtherwiseIgnoringCase) {
  struct Case {
    const char* a;
    const char* b;
    int ascending;  // sign
  };
  const Case cases[] = {
      {"pc2", "pc10", -1},
      {"pc10", "pc2", 1},
      {"pc7", "pc07", 1},  // equal value: text order
      {"abc", "ABD", -1},
      {"ABC", "abc", 0},
      {"x9", "y1", -1},  // prefixes differ: text order
      {"", "", 0},
      {"abc", "abc5", -1},
      {"192.168.0.9", "192.168.0.10", 1},
      {"n99999999999999999999", "n100000000000000000000", -1},  // longer than any integer type
  };
  for (const Case& c : cases) {
    const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
    const int up = CColumnTreeCtrl::CompareItems(a, b, true);
    const int down = CColumnTreeCtrl::CompareItems(a, b, false);
    EXPECT_EQ((up > 0) - (up < 0), c.ascending) << c.a << " " << c.b;
    EXPECT_EQ((down > 0) - (down < 0), -c.ascending) << c.a << " " << c.b;
  }
}

}  // namespace
