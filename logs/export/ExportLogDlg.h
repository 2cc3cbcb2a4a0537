// The log export dialog (template 166, "日志导出"): the server's stored logs into a folder of the user's choice.
// On the server's machine the server's log folder is copied on a thread of its own; from another machine the log
// transfer program fetches the days of the picked range, every kind (SUBTYPE:ALL), into target/<server>. Success
// (box 184) is reported only once every file was copied or the program ended with code 0; the dialog then
// closes. A copy that left files out (links, special files, files that could not be read) names them. The export needs
// the right to read the logs of every group (else box 416). A copy that the dialog is ended under is let go, never
// waited for: a share that hangs may hold it in the file system for good.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

#include "console/controls/CancelNow.h"

class CLogFolderCopy;
struct ConsoleContext;
struct TransferEnd;
class QDateTimeEdit;
class QLineEdit;
class QProgressBar;
class QPushButton;

class CExportLogDlg : public QDialog, public ICancelNow {
  Q_OBJECT

 public:
  // The dialog reads the context's console-on-server flag as it opens.
  explicit CExportLogDlg(const ConsoleContext& context);
  // Lets a copy that still runs go on without the dialog.
  ~CExportLogDlg() override;

  void OnBrowse();
  void OnExport();
  // A copy or a transfer is under way.
  bool IsExporting() const { return m_exporting; }
  // The copy under way, or null.
  CLogFolderCopy* Copy() const { return m_copy.get(); }
  // Ends the dialog as Cancel at once, for a new login or the exit: a copy is let go (it stops at its next
  // file, or once the file system lets go of it) and is not told as done.
  void CancelNow() override;

 protected:
  // Closing waits for a copy; a transfer goes on without the dialog.
  void done(int result) override;

 private:
  void CopyServerFolder(const QString& serverFolder, const QString& target);
  void OnCopied(bool whole, const QString& target, const QStringList& missed);
  void LetCopyGo();
  void OnTransferEnded(const TransferEnd& end, const QString& target);
  void SetExporting(bool exporting);
  void Succeeded();

  const ConsoleContext& m_context;
  const int m_onServer;
  QDateTimeEdit* m_from = nullptr;
  QDateTimeEdit* m_to = nullptr;
  QLineEdit* m_folder = nullptr;
  QProgressBar* m_progress = nullptr;
  QPushButton* m_start = nullptr;
  QPushButton* m_browse = nullptr;
  bool m_exporting = false;
  std::unique_ptr<CLogFolderCopy> m_copy;
};
