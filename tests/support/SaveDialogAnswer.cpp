#include "tests/support/SaveDialogAnswer.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

void AnswerSaveDialog(DialogAnswerer& answer, const QString& path, std::function<void(QFileDialog& dialog)> check) {
  answer.OnDialog<QFileDialog>()
      .Then([path, check = std::move(check)](QWidget& window) {
        auto& files = static_cast<QFileDialog&>(window);
        if (check) check(files);
        // While the name box has the focus, the dialog's folder loading never puts its proposed name back.
        auto* name = files.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setFocus();
        QTest::qWait(50);
        name->setText(path);
      })
      .Ok();
}
