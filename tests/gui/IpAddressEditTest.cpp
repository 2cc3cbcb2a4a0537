// The IPv4 address box: what a blank or filled box reads, typing with the keyboard (separators, automatic
// advance, values above 255, moving back), the strict dotted form it shows, and the field-changed signal.
#include "console/controls/IpAddressEdit.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <arpa/inet.h>

namespace {

class IpAddressEditTest : public testing::Test {
 protected:
  void SetUp() override {
    edit.show();
    edit.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
    edit.FieldEdit(0)->setFocus();
  }
  // Types into whichever field has the focus, as a user does.
  void Type(const QString& keys) {
    for (const QChar c : keys) {
      QWidget* focused = QApplication::focusWidget();
      ASSERT_NE(focused, nullptr);
      QTest::keyClicks(focused, QString(c));
    }
  }

  CIpAddressEdit edit;
};

TEST_F(IpAddressEditTest, BlankBoxReadsZeros) {
  EXPECT_TRUE(edit.IsBlank());
  EXPECT_EQ(edit.text(), "0.0.0.0");
  EXPECT_EQ(edit.Address(), 0u);
  edit.SetField(2, 9);
  EXPECT_EQ(edit.text(), "0.0.9.0");
  EXPECT_FALSE(edit.IsBlank());
}

TEST_F(IpAddressEditTest, TypingFillsTheFieldsInTurn) {
  Type("192.168.1.7");
  EXPECT_EQ(edit.text(), "192.168.1.7");
  EXPECT_EQ(edit.Address(), inet_addr("192.168.1.7"));

  edit.Clear();
  edit.FieldEdit(0)->setFocus();
  // Three digits move on by themselves; a value above 255 is taken as 255; a separator in an empty field
  // stays there.
  Type("10.3002");
  EXPECT_EQ(edit.text(), "10.255.2.0");
  Type("..");
  EXPECT_EQ(QApplication::focusWidget(), edit.FieldEdit(3));

  // Backspace at the start of a field goes back into the previous one.
  QTest::keyClick(edit.FieldEdit(3), Qt::Key_Backspace);
  EXPECT_EQ(QApplication::focusWidget(), edit.FieldEdit(2));
  QTest::keyClick(edit.FieldEdit(2), Qt::Key_Backspace);
  EXPECT_EQ(edit.Field(2), -1);
}

TEST_F(IpAddressEditTest, ShowsOnlyStrictDottedQuads) {
  EXPECT_TRUE(edit.SetText(u"10.0.0.1"));
  EXPECT_EQ(edit.text(), "10.0.0.1");
  for (const char16_t* bad : {u"1.2.3", u"1.2.3.256", u"a.b.c.d", u"1.2.3.4 ", u"1..2.3", u"0x1.2.3.4", u""}) {
    edit.SetText(u"10.0.0.1");
    EXPECT_FALSE(edit.SetText(bad)) << QString::fromStdU16String(bad).toStdString();
    EXPECT_TRUE(edit.IsBlank());
  }
  edit.SetAddress(inet_addr("172.16.5.250"));
  EXPECT_EQ(edit.Text(), u"172.16.5.250");
}

TEST_F(IpAddressEditTest, FieldChangedComesFromTheUserOnly) {
  QSignalSpy spy(&edit, &CIpAddressEdit::fieldChanged);
  edit.SetText(u"1.2.3.4");
  EXPECT_EQ(spy.count(), 0);
  edit.Clear();
  edit.FieldEdit(0)->setFocus();
  Type("7");
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).toInt(), 0);
  EXPECT_EQ(spy.at(0).at(1).toInt(), 7);
}

}  // namespace
