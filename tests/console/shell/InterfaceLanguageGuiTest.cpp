// Qt's own buttons and file dialogs follow the interface language in use.
#include "console/shell/InterfaceLanguage.h"

#include <gtest/gtest.h>
#include <QAbstractProxyModel>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "console/controls/InterfaceFileDialog.h"

namespace {

// Installs a translation for the whole process, then reads back the texts that Qt's own widgets
// show under it. The button text comes from a dialog button box built anew on each call, so it
// shows the language installed last. The file dialog is checked through its model, for the type
// and date columns. Both tests end by switching to English, where the install call returns false.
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
  EXPECT_EQ(OkText(), QStringLiteral("OK"));
}

TEST(QtTranslation, FileDialogsShowTypesAndDatesInTheLanguageInUse) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  ASSERT_TRUE(QDir(folder.path()).mkdir("sub"));
  QFile file(folder.filePath("list.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();

  ASSERT_TRUE(InstallQtTranslation(u""));
  QFileDialog dialog(nullptr, QString(), folder.path());
  UseInterfaceLanguage(dialog);
  dialog.show();
  auto* files = dialog.findChild<QFileSystemModel*>();
  ASSERT_NE(files, nullptr);
  // The file system model reads the folder in the background, so the test waits until both
  // entries, sub and list.txt, are rows.
  ASSERT_TRUE(QTest::qWaitFor([&] { return files->rowCount(files->index(folder.path())) == 2; }, 5000));
  auto shown = [&](const QString& name, int column) {
    // The index belongs to the source model, so it is mapped to the dialog's proxy model to read
    // the text as shown; column 2 is the type, 3 the date.
    return dialog.proxyModel()->mapFromSource(files->index(folder.filePath(name), column)).data().toString();
  };
  EXPECT_EQ(shown("sub", 2), QString::fromUtf8("文件夹"));
  EXPECT_EQ(shown("list.txt", 2), QString::fromUtf8("txt 文件"));
  const QDateTime modified = QFileInfo(folder.filePath("sub")).lastModified();
  EXPECT_EQ(shown("sub", 3), QLocale(QLocale::Chinese, QLocale::China).toString(modified, QLocale::ShortFormat));
  // Proves that the Chinese format differs from the plain C one, so the check above cannot pass by
  // accident.
  EXPECT_NE(shown("sub", 3), QLocale::c().toString(modified, QLocale::ShortFormat));
  dialog.hide();

  EXPECT_FALSE(InstallQtTranslation(u"en"));
  EXPECT_EQ(QLocale().name(), "en_US");
}
