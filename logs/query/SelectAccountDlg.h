// The account picker of the log queries (template 402, "选择需要查询帐号"): the internet accounts in a list, every
// row selected at first, so that an immediate OK picks every account; the picked names after OK, from the top
// of the list down as it is sorted. Passwords are never shown.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

class CAccountManager;
class CEditListCtrl;

class CSelectAccountDlg : public QDialog {
  Q_OBJECT

 public:
  enum Column { kNumber = 0, kName = 1, kPassword = 2, kRemark = 3 };

  CSelectAccountDlg(QWidget* parent, const CAccountManager& accounts);

  // Empty until OK.
  const std::vector<std::u16string>& Result() const { return m_result; }
  CEditListCtrl* List() const { return m_list; }

  // A click on a column's header: the sorted column reverses, another sorts ascending.
  void OnColumnClick(int column);
  void OnOK();

 private:
  CEditListCtrl* m_list;
  std::vector<std::u16string> m_result;
  int m_sortColumn = -1;
  bool m_ascending = true;
};
