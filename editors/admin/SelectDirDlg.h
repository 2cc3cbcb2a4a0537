// Picks a drive of the server ("选择目录") from the logical drives of the server settings: under the server's
// address, one node per drive with its log and library folders. After OK the caller reads the path, the root
// of the chosen drive ("D:\"). The server's paths are text only; nothing here touches this machine's files.
#pragma once

#include <QDialog>
#include <string>

class CSettingsMgr;
struct ConsoleContext;
class QTreeWidget;

class CSelectDirDlg : public QDialog {
  Q_OBJECT

 public:
  // The frame's export and import commands open it over the context's window.
  explicit CSelectDirDlg(const ConsoleContext& context);
  // The system settings dialog opens it over itself.
  CSelectDirDlg(QWidget* parent, const CSettingsMgr& settings);

  QTreeWidget* Tree() const { return m_tree; }
  void OnOK();

  std::u16string m_path;

 private:
  QTreeWidget* m_tree;
};
