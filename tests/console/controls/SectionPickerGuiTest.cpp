// Date and time pickers after a click: digits typed next edit the section under the caret.
#include "console/controls/SectionPicker.h"

#include <gtest/gtest.h>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTest>

namespace {

// A click between two characters of the picker's text.
void ClickAt(QDateTimeEdit& picker, int position) {
  auto* edit = picker.findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  const QString text = edit->text();
  const QFontMetrics metrics(edit->font());
  const int start = (edit->width() - metrics.horizontalAdvance(text)) / 2;  // the text stands centred or left
  const int left = edit->alignment() & Qt::AlignHCenter ? start : edit->contentsRect().left() + 2;
  const int x = left + metrics.horizontalAdvance(text.left(position)) - metrics.horizontalAdvance(u'0') / 3;
  QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(x, edit->height() / 2));
  QCoreApplication::processEvents();
}

TEST(SectionPickerTest, TypingAfterAClickEditsTheSectionUnderTheCaret) {
  struct Case {
    const char* format;
    QDateTime value;
    int position;  // the caret after the click: characters before it
    const char* typed;
    const char* shown;
  };
  const QDate day(2026, 12, 12);
  const Case cases[] = {
      {"HH:mm:ss", QDateTime(day, QTime(8, 30, 0)), 1, "12", "12:30:00"},
      {"HH:mm:ss", QDateTime(day, QTime(8, 30, 0)), 4, "45", "08:45:00"},
      {"HH:mm:ss", QDateTime(day, QTime(8, 30, 0)), 7, "9", "08:30:09"},
      {"yyyy-MM-dd", QDateTime(day, QTime()), 6, "03", "2026-03-12"},
      {"yyyy-MM-dd", QDateTime(day, QTime()), 2, "2025", "2025-12-12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " at " + std::to_string(c.position) + " " + c.typed);
    QDateTimeEdit picker(c.value);
    picker.setDisplayFormat(QString::fromLatin1(c.format));
    EditSectionOnClick(&picker);
    picker.resize(160, picker.sizeHint().height());
    picker.show();
    picker.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
    ClickAt(picker, c.position);
    QTest::keyClicks(picker.findChild<QLineEdit*>(), QString::fromLatin1(c.typed));
    EXPECT_EQ(picker.text(), QString::fromLatin1(c.shown));
  }
}

}  // namespace
