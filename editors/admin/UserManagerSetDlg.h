// The console user list ("用户管理"): every user with id, name, managed group and rights; add, edit and delete.
// Each accepted change is in the console users at once and sets the change flag; the caller sends the users
// when the flag is set, whichever way the window was closed. Rows keep the user id and the dialog looks the
// record up whenever it acts.
#pragma once

#include <QDialog>
#include <cstdint>

class CEditListCtrl;
class CSettingsMgr;
class CUserManager;
struct ConsoleContext;

class CUserManagerSetDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CUserManagerSetDlg(const ConsoleContext& context);

  int ChangeFlag() const { return m_nChange; }
  CEditListCtrl* List() const { return m_list; }

  void OnAdd();
  void OnEdit();
  void OnDelete();

 private:
  void AppendRow(int32_t id);
  void ShowRow(int row, int32_t id);
  // The user id of the topmost selected row, or nothing without a selection.
  bool SelectedUser(int& row, int32_t& id) const;

  CSettingsMgr& m_settings;
  CUserManager& m_users;
  int m_nChange = 0;
  CEditListCtrl* m_list;
};
