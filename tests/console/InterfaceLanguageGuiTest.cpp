/*
 * Checks that the OK button of a newly built Qt dialog box shows the text of the language chosen
 * last, through two Chinese translations and back to English.
 */
#include "console/shell/InterfaceLanguage.h"

#include <gtest/gtest.h>
#include <QDialogButtonBox>
#include <QPushButton>

namespace {

QString OkText() {
  QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  return box.button(QDialogButtonBox::Ok)->text();
}

}  // namespace

TEST(QtTranslation, StandardButtonsFollowTheLanguageInUse) {
  ASSERT_TRUE(InstallQtTranslation(u""));
  EXPECT_EQ(OkText(), QString::fromUtf8("确定"));
  ASSERT_TRUE(InstallQtTranslation(u"big5"));
  EXPECT_EQ(OkText(), QString::fromUtf8("確定"));
  // English texts are Qt's own.
  EXPECT_FALSE(InstallQtTranslation(u"en"));
  // The install call returned false for English, yet the Chinese text set before it must be gone.
  EXPECT_EQ(OkText(), QStringLiteral("OK"));
}
