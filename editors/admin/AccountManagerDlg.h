// The internet account dialog ("上网帐号管理"): switches account-based management, lists the accounts with
// their remarks (passwords shown masked), adds, modifies, deletes, exports and generates accounts, and keeps the
// addresses exempt from account-based management. Every change goes into the accounts (and the switch into the
// server settings) at once and sets the change flag; the caller sends the accounts when the flag is set,
// however the dialog was closed. Rows find their accounts by key, the name's first 8 ANSI bytes.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

class CAccountManager;
class CEditListCtrl;
class CSettingsMgr;
struct ConsoleContext;
class QCheckBox;
class QLineEdit;
class QListWidget;

class CAccountManagerDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CAccountManagerDlg(const ConsoleContext& context);

  int ChangeFlag() const { return m_nChange; }
  CEditListCtrl* List() const { return m_list; }

  void OnSwitch();
  void OnAdd();
  void OnDelete();
  void OnModify();
  void OnRowClicked();
  void OnSort(int column);
  void OnExport();
  void OnBatch();
  void OnAddExempt();
  void OnDeleteExempt();

 private:
  void AppendRow(const std::u16string& name, const std::u16string& remark);
  // The rows whose name has the key of name, from the bottom up.
  std::vector<int> RowsOfName(std::u16string_view name) const;
  std::u16string RowName(int row) const;
  // Add's and Modify's name: false for an empty one, and with box 412 for one longer than 8 ANSI bytes.
  bool IsNameUsable(const std::u16string& name);

  CSettingsMgr& m_settings;
  CAccountManager& m_accounts;
  int m_nChange = 0;
  int m_sortColumn = -1;
  bool m_ascending = true;

  QCheckBox* m_switch;
  CEditListCtrl* m_list;
  QListWidget* m_exempt;
  QLineEdit* m_name;
  QLineEdit* m_password;
  QLineEdit* m_remark;
};
