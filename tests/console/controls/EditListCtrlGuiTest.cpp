// The edit list's cell viewer: when a click opens it, and what ends it.
#include "console/controls/EditListCtrl.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QHeaderView>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

#include "console/controls/ControlId.h"
#include "res/ids/ControlsIds.h"

namespace {

// Four columns (the third only 4 pixels wide) and three rows.
class EditListTest : public ::testing::Test {
 protected:
  // The tests look at keyboard focus, which a widget has only in an active window, hence the wait.
  // A failed assertion here makes GoogleTest skip the test body.
  void SetUp() override {
    list.setColumnCount(4);
    list.setRowCount(3);
    list.setHorizontalHeaderLabels({"序号", "帐号", "窄", "备注"});
    // Only the header of column 3 is right-aligned, not its items, so a right-aligned viewer must
    // have taken that from the header.
    list.horizontalHeaderItem(3)->setTextAlignment(Qt::AlignRight);
    const int widths[] = {50, 100, 4, 200};
    for (int c = 0; c < 4; ++c) list.setColumnWidth(c, widths[c]);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) list.setItem(r, c, new QTableWidgetItem(QString("r%1c%2").arg(r).arg(c)));
    list.resize(500, 200);
    list.show();
    list.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
  }
  // visualRect() is in viewport coordinates, so clicks at this point go to list.viewport(), not to
  // the list.
  QPoint CellCentre(int row, int column) const { return list.visualRect(list.model()->index(row, column)).center(); }

  CEditListCtrl list;
};

TEST_F(EditListTest, ClicksOpenTheViewerOnlyOverWideCellsBeyondColumnZeroWithoutShift) {
  struct Case {
    int column;
    Qt::KeyboardModifiers modifiers;
    bool opens;
  };
  const Case cases[] = {{1, {}, true}, {0, {}, false}, {1, Qt::ShiftModifier, false}, {2, {}, false}, {3, {}, true}};
  for (const Case& c : cases) {
    // Focus back on the list ends the viewer of the previous case, and the flushed deferred delete
    // removes it; otherwise GetViewer() could still return that one when a click opens nothing.
    list.setFocus();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, c.modifiers, CellCentre(1, c.column));
    CInPlaceEdit* viewer = list.GetViewer();
    EXPECT_EQ(viewer != nullptr, c.opens) << c.column;
    if (!viewer) continue;
    EXPECT_EQ(viewer->GetRow(), 1);
    EXPECT_EQ(viewer->GetColumn(), c.column);
    EXPECT_EQ(viewer->text(), QString("r1c%1").arg(c.column));
    EXPECT_TRUE(viewer->isReadOnly());
    EXPECT_TRUE(viewer->hasFocus());
    EXPECT_EQ(viewer->selectedText(), viewer->text());
    EXPECT_EQ(GetControlId(viewer), ids::IDC_INPLACE_EDIT);
    const QRect cell = list.visualRect(list.model()->index(1, c.column));
    // Column 1 is 100 pixels wide, so its viewer starts 4 pixels into the cell and is 97 wide; for
    // column 3 it is 197.
    EXPECT_EQ(viewer->geometry().left(), cell.left() + 4);
    EXPECT_EQ(viewer->geometry().width(), list.columnWidth(c.column) - 3);
    EXPECT_EQ(viewer->alignment() & Qt::AlignHorizontal_Mask, c.column == 3 ? Qt::AlignRight : Qt::AlignLeft);
  }
  // Two pixels above the viewport's bottom edge is below the last of the three rows, so no row is
  // hit.
  EXPECT_EQ(list.HitTestEx(QPoint(5, list.viewport()->height() - 2), nullptr), -1);
}

// Return, Enter and Escape each end the viewer with one EndLabelEdit signal carrying row, column,
// cancelled flag and text; the text is empty after Escape.
TEST_F(EditListTest, TheViewerIsReadOnlyAndReportsItsEnd) {
  struct Case {
    Qt::Key key;
    bool cancelled;
    QString text;
  };
  const Case cases[] = {{Qt::Key_Return, false, "r0c1"}, {Qt::Key_Escape, true, ""}, {Qt::Key_Enter, false, "r0c1"}};
  for (const Case& c : cases) {
    QSignalSpy ends(&list, &CEditListCtrl::EndLabelEdit);
    CInPlaceEdit* viewer = list.EditSubLabel(0, 1);
    ASSERT_NE(viewer, nullptr);
    QTest::keyClicks(viewer, "typed");
    // The whole text is selected when a viewer opens, so in a writable box Delete or the first
    // typed letter would have removed it.
    QTest::keyClick(viewer, Qt::Key_Delete);
    EXPECT_EQ(viewer->text(), "r0c1");  // typing changes nothing
    QTest::keyClick(viewer, c.key);
    ASSERT_EQ(ends.size(), 1) << c.key;
    EXPECT_EQ(ends[0][0].toInt(), 0);
    EXPECT_EQ(ends[0][1].toInt(), 1);
    EXPECT_EQ(ends[0][2].toBool(), c.cancelled);
    EXPECT_EQ(ends[0][3].toString(), c.text);
    EXPECT_TRUE(list.hasFocus());
    // QTest's key events don't run deferred deletes, so they are flushed by hand before the viewer
    // is looked for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(list.GetViewer(), nullptr);  // it deleted itself
    EXPECT_EQ(list.item(0, 1)->text(), "r0c1");
  }
}

TEST_F(EditListTest, ScrollingEndsTheViewerAndBadCellsOpenNone) {
  // Sixty rows don't fit the 200-pixel list, which gives scrollToBottom() somewhere to go.
  list.setRowCount(60);
  QSignalSpy ends(&list, &CEditListCtrl::EndLabelEdit);
  ASSERT_NE(list.EditSubLabel(2, 3), nullptr);
  list.scrollToBottom();
  EXPECT_EQ(ends.size(), 1);
  EXPECT_EQ(list.EditSubLabel(99, 1), nullptr);
  EXPECT_EQ(list.EditSubLabel(0, 9), nullptr);
  EXPECT_EQ(list.EditSubLabel(0, 2), nullptr);  // narrower than 5 pixels
}

// The account, user and log dialogs hold the list: one shown and active, its viewer open, and a count of the
// ends the list reports.
class EditListDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { Open(); }
  void TearDown() override { delete dialog; }

  // Replaces any dialog from before, so a test can call it once per case. The old dialog goes
  // before the count is reset, and the listener is connected last. The assertions return from this
  // method only; a caller that goes on must check HasFatalFailure().
  void Open() {
    delete dialog;
    reports = 0;
    dialog = new QDialog;
    list = new CEditListCtrl(dialog);
    (new QVBoxLayout(dialog))->addWidget(list);
    list->setColumnCount(2);
    list->setRowCount(1);
    list->setItem(0, 1, new QTableWidgetItem("r0c1"));
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    viewer = list->EditSubLabel(0, 1);
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(viewer->hasFocus());
    QObject::connect(list, &CEditListCtrl::EndLabelEdit, &listener, [this] { ++reports; });
  }

  // Clears itself when a case deletes the dialog, so the delete in Open() and TearDown() then gets
  // null, which does nothing.
  QPointer<QDialog> dialog;
  CEditListCtrl* list = nullptr;
  QPointer<CInPlaceEdit> viewer;
  // Context object of the connection; it belongs to the test, so it doesn't go away with the
  // dialog under test.
  QObject listener;
  int reports = 0;
};

// However the dialog goes, the viewer goes with it unreported.
TEST_F(EditListDialogTest, ClosingTheDialogWithTheViewerOpenReportsNothing) {
  struct Case {
    const char* name;
    std::function<void(QDialog*)> close;
  };
  // The last case reads list when it runs, since each Open() makes a new one. Its dialog survives
  // and is deleted in TearDown().
  const Case cases[] = {
      {"rejected, then deleted",
       [](QDialog* d) {
         d->reject();
         delete d;
       }},
      {"deleted on close",
       [](QDialog* d) {
         d->setAttribute(Qt::WA_DeleteOnClose);
         d->close();
         // Closing with WA_DeleteOnClose only posts the delete; this carries it out before the
         // checks.
         QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
       }},
      {"deleted while shown", [](QDialog* d) { delete d; }},
      {"only the list deleted", [this](QDialog*) { delete list; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open();
    ASSERT_FALSE(HasFatalFailure());
    c.close(dialog);
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(viewer.isNull());
  }
}

// Another window taking the focus is an ordinary end: the list reports it.
TEST_F(EditListDialogTest, AnotherWindowTakingTheFocusEndsTheViewerWithAReport) {
  QWidget other;
  other.show();
  other.activateWindow();
  // This wait also delivers the focus change that ends the viewer.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_EQ(reports, 1);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(viewer.isNull());
}

}  // namespace
