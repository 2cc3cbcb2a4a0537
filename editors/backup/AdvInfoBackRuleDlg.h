// The backup part (the AB mask) of one advanced rule: the 49 backup boxes show it, and OK writes them back into
// the rule in place. Nothing is sent: the advanced-rule page sends the whole rule set later.
#pragma once

#include <QDialog>

class CAdvRule;

class CAdvInfoBackRuleDlg : public QDialog {
  Q_OBJECT

 public:
  // rule must outlive the dialog.
  CAdvInfoBackRuleDlg(QWidget* parent, CAdvRule& rule);

 public slots:
  void OnOK();

 private:
  CAdvRule& m_rule;
};
