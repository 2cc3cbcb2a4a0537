// What a live log view decides without a window: the page address that a row's text opens.
#include "console/live/LiveLogView.h"

#include <gtest/gtest.h>

#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

namespace {

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

TEST(PageUrl, OnlyHttpAndHttpsWithTheCaseKept) {
  const std::pair<const char*, const char*> cases[] = {
      // Host names are case-insensitive and come out in lower case; the rest keeps its case.
      {"www.Example.com/Path?Q=A", "http://www.example.com/Path?Q=A"},
      {"  HTTPS://Example.com/X  ", "https://example.com/X"},
      {"http://a.com", "http://a.com"},
      {"", nullptr},
      {"   ", nullptr},
      {"file:///etc/passwd", nullptr},
      {"ftp://a.com/x", nullptr},
      {"javascript:alert(1)", nullptr},
      {"http://", nullptr},
  };
  for (const auto& [text, url] : cases) {
    const std::optional<QUrl> page = CLiveLogView::PageUrl(Q(text));
    if (url) {
      ASSERT_TRUE(page.has_value()) << text;
      EXPECT_EQ(page->toString(), Q(url));
    } else {
      EXPECT_FALSE(page.has_value()) << text;
    }
  }
}

}  // namespace
