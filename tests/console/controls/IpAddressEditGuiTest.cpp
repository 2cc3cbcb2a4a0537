// The IPv4 address box: what a blank or filled box reads, typing with the keyboard (separators, automatic
// advance, values above 255, moving back), the strict dotted form it shows, and the field-changed signal.
#include "console/controls/IpAddressEdit.h"

#include "console/controls/MessageBox.h"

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
    SetMessageBoxResponder([this](const BoxRequest& box) {
      boxes.push_back(box.text);
      return QMessageBox::Ok;
    });
  }
  void TearDown() override { SetMessageBoxResponder({}); }
  // Types into whichever field has the focus, as a user does.
  void Type(const QString& keys) {
    for (const QChar c : keys) {
      QWidget* focused = QApplication::focusWidget();
      ASSERT_NE(focused, nullptr);
      QTest::keyClicks(focused, QString(c));
    }
  }

  CIpAddressEdit edit;
  QStringList boxes;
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
  // Three digits move on by themselves; a separator in an empty field stays there; a value above 255 becomes
  // 255 with a box, the field stays selected, and the next separator moves on.
  struct Case {
    QString typed;
    QString address;
    int boxes;
  };
  const Case cases[] = {
      {"192.168.1.7", "192.168.1.7", 0},
      {"255255.1", "255.255.1.0", 0},
      {"1..2", "1.2.0.0", 0},
      {"300.1.1.1", "255.1.1.1", 1},
      {"12.256.3", "12.255.3.0", 1},
      {"10.3002", "10.2.0.0", 1},
      {"999.999.999.999", "255.255.255.255", 4},
  };
  for (const Case& c : cases) {
    edit.Clear();
    edit.FieldEdit(0)->setFocus();
    boxes.clear();
    Type(c.typed);
    EXPECT_EQ(edit.text(), c.address) << c.typed.toStdString();
    EXPECT_EQ(boxes.size(), c.boxes) << c.typed.toStdString();
  }
  EXPECT_EQ(edit.Address(), inet_addr("255.255.255.255"));

  edit.Clear();
  edit.FieldEdit(0)->setFocus();
  boxes.clear();
  Type("10.300");
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].contains("300") && boxes[0].contains("0 至 255")) << boxes[0].toStdString();
  EXPECT_EQ(QApplication::focusWidget(), edit.FieldEdit(1));
  EXPECT_EQ(edit.FieldEdit(1)->selectedText(), "255");
  Type("2.3.");
  EXPECT_EQ(edit.text(), "10.2.3.0");
  EXPECT_EQ(QApplication::focusWidget(), edit.FieldEdit(3));

  // Backspace at the start of a field goes back into the previous one.
  QTest::keyClick(edit.FieldEdit(3), Qt::Key_Backspace);
  EXPECT_EQ(QApplication::focusWidget(), edit.FieldEdit(2));
  QTest::keyClick(edit.FieldEdit(2), Qt::Key_Backspace);
  EXPECT_EQ(edit.Field(2), -1);
}

TEST_F(IpAddressEditTest, TheAddressTypedIsTheAddressShown) {
  // Tab into the box selects the first field, and every field the focus moves into is selected: what is typed
  // replaces what the box held. A separator typed right after three digits moved on by themselves stays.
  struct Case {
    const char16_t* held;
    QString typed;
    QString address;
  };
  const Case cases[] = {
      {u"127.0.0.1", "192.168.100.5", "192.168.100.5"},
      {u"192.168.1.20", "192.168.100.20", "192.168.100.20"},
      {u"255.255.255.0", "255.255.0.0", "255.255.0.0"},
      {u"10.0.0.138", "10.0.0.1", "10.0.0.1"},
      {u"10.1.1.1", "1921681005", "192.168.100.5"},
      {u"", "192.168.100.5", "192.168.100.5"},
      {u"", "1.22.103.4", "1.22.103.4"},
      {u"", "192..168", "192.168.0.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    edit.SetText(c.held);
    edit.FieldEdit(0)->clearFocus();
    edit.FieldEdit(0)->setFocus(Qt::TabFocusReason);
    Type(c.typed);
    EXPECT_EQ(edit.text(), c.address);
  }
  EXPECT_TRUE(boxes.isEmpty());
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
