// The logged-in console user's rights, read only ("查看当前用户权限"): the managed group as the caller words it,
// and whether the user may read logs and set rules.
#pragma once

#include <QDialog>
#include <string>

struct ConsoleContext;

class CPurViewLookDlg : public QDialog {
  Q_OBJECT

 public:
  CPurViewLookDlg(const ConsoleContext& context, const std::u16string& groupText);
};
