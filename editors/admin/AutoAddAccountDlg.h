// The batch of accounts ("批量添加帐号"): a start name and a count give the names; the passwords are drawn, or
// one fixed password serves them all. After OK the caller reads the two lists, of equal length.
#pragma once

#include <QDialog>
#include <string>
#include <unordered_set>
#include <vector>

#include "editors/admin/core/AccountRules.h"

class QCheckBox;
class QLineEdit;

class CAutoAddAccountDlg : public QDialog {
  Q_OBJECT

 public:
  // inUse: the passwords of the listed accounts (ANSI), which drawn passwords avoid.
  CAutoAddAccountDlg(QWidget* parent, std::unordered_set<std::string> inUse, PasswordDraw draw = SecurePasswordDraw());

  void OnOK();
  void OnDrawSwitch();

  std::vector<std::u16string> m_names;
  std::vector<std::u16string> m_passwords;

 private:
  std::unordered_set<std::string> m_inUse;
  PasswordDraw m_draw;
  QLineEdit* m_start;
  QLineEdit* m_count;
  QCheckBox* m_drawPasswords;
  QLineEdit* m_password;
};
