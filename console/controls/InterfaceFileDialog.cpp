/*
 * Runs modal save and folder dialogs whose type and date columns use the application's default
 * locale and translations. AskSavePath and AskFolderPath build a dialog on the stack and pass it
 * through UseInterfaceLanguage, which puts a proxy between the file system model and the views.
 * They then set their own mode and run it; a cancelled dialog gives an empty string.
 */
#include "console/controls/InterfaceFileDialog.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

namespace {

// The columns of the file system model.
constexpr int kTypeColumn = 2;
constexpr int kDateColumn = 3;

class InterfaceLanguageProxy : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (!files || role != Qt::DisplayRole || (index.column() != kTypeColumn && index.column() != kDateColumn)) {
      return QIdentityProxyModel::data(index, role);
    }
    // The file model knows its own indexes only, so the proxy's index is mapped back before any
    // file is asked for.
    const QModelIndex source = mapToSource(index);
    if (index.column() == kDateColumn) return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
    // The file dialog's own translated words.
    if (files->isDir(source)) return QCoreApplication::translate("QFileDialog", "Folder");
    // Folders have returned by now, so one named "old.d" is not taken for a file with a suffix.
    // Untranslated, "notes.txt" gives "txt File" and "README" gives "File".
    const QString suffix = files->fileInfo(source).suffix();
    return suffix.isEmpty() ? QCoreApplication::translate("QFileDialog", "File")
                            : QCoreApplication::translate("QFileDialog", "%1 File").arg(suffix);
  }
};

}  // namespace

void UseInterfaceLanguage(QFileDialog& dialog) {
  // The desktop's own dialog would speak the system's language.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // The option has to be set first, because the proxy works in Qt's own widgets and not in a
  // native dialog. As its parent, the dialog deletes the proxy.
  dialog.setProxyModel(new InterfaceLanguageProxy(&dialog));
}

QString AskSavePath(QWidget* parent, const QString& proposed, const QString& filter, const QString& suffix) {
  QFileDialog dialog(parent, QString(), proposed, filter);
  UseInterfaceLanguage(dialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(suffix);
  dialog.selectFile(proposed);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

QString AskFolderPath(QWidget* parent, const QString& title, const QString& start) {
  QFileDialog dialog(parent, title, start);
  UseInterfaceLanguage(dialog);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}
