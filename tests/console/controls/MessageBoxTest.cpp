// The message box seam that tests answer, and finding a dialog's children by control id.
#include "console/controls/MessageBox.h"

#include <gtest/gtest.h>

#include "console/controls/ControlId.h"
#include "console/controls/Str.h"

TEST(MessageBox, ResponderSeesTextAndAnswers) {
  std::vector<BoxRequest> seen;
  SetMessageBoxResponder([&](const BoxRequest& r) {
    seen.push_back(r);
    return QMessageBox::No;
  });
  EXPECT_EQ(ShowStringBox(nullptr, 216, BoxButtons::YesNo), QMessageBox::No);
  SetMessageBoxResponder({});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, QString::fromUtf8("连接服务器成功!"));
  EXPECT_EQ(seen[0].buttons, BoxButtons::YesNo);
  // The console's caption, not the program's file name; a request's own caption stays.
  EXPECT_EQ(seen[0].caption, QString::fromUtf8("Lanwarden网络监控控制台"));
  SetMessageBoxResponder([&](const BoxRequest& r) {
    seen.push_back(r);
    return QMessageBox::Ok;
  });
  ShowMessageBox(nullptr, BoxRequest{"text", "own"});
  SetMessageBoxResponder({});
  EXPECT_EQ(seen.back().caption, "own");
}

TEST(MessageBox, ATabInTheTextShowsAsOneSpace) {
  // String 133 names the characters a name may not hold with a tab among them.
  const QString shown = BoxText(QString::fromStdU16String(u"< , >  \t . !"));
  EXPECT_EQ(shown, QString::fromStdU16String(u"< , >    . !"));
  ASSERT_TRUE(Str(133).contains(u'\t'));
  EXPECT_FALSE(BoxText(Str(133)).contains(u'\t'));
}

TEST(ControlId, FindsChildrenById) {
  QObject parent;
  QObject child(&parent);
  SetControlId(&child, 1001);
  EXPECT_EQ(FindById(&parent, 1001), &child);
  EXPECT_EQ(GetControlId(&child), 1001);
  EXPECT_EQ(FindById(&parent, 1002), nullptr);
}
