// The application part (the AS mask) of one advanced rule: the switch-mask page with box 1242 hidden shows it,
// and OK writes the boxes back into the rule in place. Nothing is sent: the advanced-rule page sends the whole
// rule set later.
#pragma once

#include <QDialog>

class CAdvRule;

class CAdvAppRuleDlg : public QDialog {
  Q_OBJECT

 public:
  // rule must outlive the dialog.
  CAdvAppRuleDlg(QWidget* parent, CAdvRule& rule);

 public slots:
  void OnOK();

 private:
  CAdvRule& m_rule;
};
