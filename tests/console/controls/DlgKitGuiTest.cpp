// The dialog kit: form rows with their ids, and OK running the dialog's checks.
#include "console/controls/DlgKit.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <tuple>

#include "res/ids/LoginIds.h"
#include "res/ids/SharedIds.h"

namespace {

// A dialog whose OK handler closes it only when its checks pass.
class CheckedDialog : public QDialog {
 public:
  // Counts before it looks at pass, so a refused OK still adds one to checks.
  void OnOK() {
    ++checks;
    if (pass) accept();
  }
  int checks = 0;
  bool pass = false;
};

// A row's place in the array is its grid row, and the empty entry takes one as well: five entries
// give rowCount() 5.
TEST(DlgKitTest, FormRowsStandInTheirColumnsWithTheirIds) {
  QDialog dialog;
  auto* user = new QLineEdit(&dialog);
  auto* radio = MakeControl<QRadioButton>(&dialog, 1001, ids::IDS_LOGIN_PASSWORD_LABEL);
  auto* password = new QLineEdit(&dialog);
  auto* wide = new QLineEdit(&dialog);
  // Named before MakeForm() runs, so the check below shows whether a row with id 0 leaves the name
  // alone.
  wide->setObjectName("own");
  auto* combo = new QComboBox(&dialog);
  auto* side = MakeControl<QPushButton>(&dialog, 1002, ids::IDS_OK_TEXT);
  // An entry holds a label, an id, the control and an optional side control. The label may be a
  // string id or a widget such as the radio button.
  const FormRow rows[] = {
      {ids::IDS_LOGIN_USER_LABEL, 11, user},          {radio, 12, password}, {{}, 0, wide}, {},
      {ids::IDS_LOGIN_SERVER_LABEL, 13, combo, side},
  };
  QGridLayout* grid = MakeForm(&dialog, rows);
  dialog.setLayout(grid);

  // Null for an empty cell as well as for a cell whose item is no widget.
  auto at = [grid](int row, int column) {
    QLayoutItem* item = grid->itemAtPosition(row, column);
    return item ? item->widget() : nullptr;
  };
  auto* label = qobject_cast<QLabel*>(at(0, 0));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), Str(ids::IDS_LOGIN_USER_LABEL));
  // Plain text keeps QLabel from guessing that a string with tags in it is rich text.
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
  EXPECT_EQ(label->buddy(), user);
  EXPECT_EQ(label->parent(), &dialog);
  EXPECT_EQ(at(0, 1), user);
  EXPECT_EQ(FindById<QLineEdit>(&dialog, 11), user);

  EXPECT_EQ(at(1, 0), radio);
  EXPECT_EQ(radio->text(), Str(ids::IDS_LOGIN_PASSWORD_LABEL));
  // The row's id 12 goes to the password box; the radio button keeps the 1001 it was made with.
  EXPECT_EQ(GetControlId(radio), 1001);
  EXPECT_EQ(at(1, 1), password);
  EXPECT_EQ(GetControlId(password), 12);

  // Without a label the control spans the label column too, and keeps the name it has.
  int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
  grid->getItemPosition(grid->indexOf(wide), &row, &column, &rowSpan, &columnSpan);
  EXPECT_EQ(std::make_tuple(row, column, columnSpan), std::make_tuple(2, 0, 2));
  EXPECT_EQ(wide->objectName(), "own");

  // The empty row is a gap between the groups of rows.
  EXPECT_EQ(grid->rowMinimumHeight(3), kFormGap);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(at(3, c), nullptr);

  EXPECT_EQ(at(4, 1), combo);
  EXPECT_EQ(at(4, 2), side);
  EXPECT_EQ(grid->rowCount(), 5);
}

// Both forms of MakeOkCancel() go through the same clicks, each with a fresh dialog so that checks
// starts at 0.
TEST(DlgKitTest, OkRunsTheChecksAndCancelRejects) {
  struct Case {
    const char* name;
    std::function<QDialogButtonBox*(CheckedDialog*)> make;
    QString okText;  // empty: Qt's own
    QString cancelText;
  };
  const Case cases[] = {
      {"string-table texts",
       [](CheckedDialog* d) { return MakeOkCancel(d, ids::IDS_OK_TEXT, ids::IDS_CANCEL_TEXT, &CheckedDialog::OnOK); },
       Str(ids::IDS_OK_TEXT), Str(ids::IDS_CANCEL_TEXT)},
      {"Qt's texts", [](CheckedDialog* d) { return MakeOkCancel(d, &CheckedDialog::OnOK); }, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CheckedDialog dialog;
    (new QVBoxLayout(&dialog))->addWidget(c.make(&dialog));
    auto* ok = FindById<QPushButton>(&dialog, 1);
    auto* cancel = FindById<QPushButton>(&dialog, 2);
    ASSERT_TRUE(ok && cancel);
    // The Enter key sent to the dialog further down reaches OnOK() only through the default
    // button.
    EXPECT_TRUE(ok->isDefault());
    if (!c.okText.isEmpty()) {
      EXPECT_EQ(ok->text(), c.okText);
      EXPECT_EQ(cancel->text(), c.cancelText);
    } else {
      // Qt's own wording varies with platform and translation, so the button's role in the box is
      // compared instead of its text.
      auto* box = qobject_cast<QDialogButtonBox*>(ok->parent());
      EXPECT_EQ(box->standardButton(ok), QDialogButtonBox::Ok);
      EXPECT_EQ(box->standardButton(cancel), QDialogButtonBox::Cancel);
    }
    dialog.show();

    // A refused check keeps the dialog open, Enter included.
    QTest::mouseClick(ok, Qt::LeftButton);
    QTest::keyClick(&dialog, Qt::Key_Return);
    // One check from the click and one from Enter.
    EXPECT_EQ(dialog.checks, 2);
    EXPECT_TRUE(dialog.isVisible());
    dialog.pass = true;
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // Accepting hid the dialog; it must be on screen again for the click on Cancel.
    dialog.show();
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Still 3, two refused and one passed: Cancel goes round OnOK().
    EXPECT_EQ(dialog.checks, 3);
  }
}

// No handler is passed here, so OK, or Enter through it, accepts the dialog with no checks in
// between.
TEST(DlgKitTest, ALoneOkAccepts) {
  QDialog dialog;
  (new QVBoxLayout(&dialog))->addWidget(MakeOkButton(&dialog, ids::IDS_OK_TEXT));
  auto* ok = FindById<QPushButton>(&dialog, 1);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->text(), Str(ids::IDS_OK_TEXT));
  EXPECT_EQ(FindById<QPushButton>(&dialog, 2), nullptr);
  dialog.show();
  QTest::keyClick(&dialog, Qt::Key_Return);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

}  // namespace
