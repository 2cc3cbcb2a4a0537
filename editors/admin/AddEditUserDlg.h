// Adds one console user or edits one ("添加/编辑用户"): name, password, managed group and the two rights; the
// log-type mask is carried unchanged. An add takes its user id when the dialog is made, so a cancelled add still
// uses one up. OK stores the user in the console users once every check passes; the dialog keeps the user id
// and looks the record up at OK.
#pragma once

#include <QDialog>
#include <cstdint>

class CSettingsMgr;
class CUserManager;
class QCheckBox;
class QComboBox;
class QLineEdit;

class CAddEditUserDlg : public QDialog {
  Q_OBJECT

 public:
  // Add mode.
  CAddEditUserDlg(QWidget* parent, CSettingsMgr& settings, CUserManager& users);
  // Edit mode for user id.
  CAddEditUserDlg(QWidget* parent, CSettingsMgr& settings, CUserManager& users, int32_t id);

  int32_t UserId() const { return m_id; }
  void OnOK();

 private:
  enum class Mode { kAdd = 1, kEdit = 2 };
  CAddEditUserDlg(QWidget* parent, CSettingsMgr& settings, CUserManager& users, Mode mode, int32_t id);

  CUserManager& m_users;
  const Mode m_mode;
  const int32_t m_id;
  int64_t m_logMask = 0;
  QLineEdit* m_idEdit;
  QLineEdit* m_name;
  QCheckBox* m_readLog;
  QCheckBox* m_setRule;
  QComboBox* m_group;
  QLineEdit* m_oldPassword;
  QLineEdit* m_password;
  QLineEdit* m_confirmation;
};
