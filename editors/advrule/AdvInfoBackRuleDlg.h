// The backup part (the AB mask) of one advanced rule: the 49 backup boxes show it, and OK writes them back into
// the rule in place. Nothing is sent: the advanced-rule page sends the whole rule set later.
#pragma once

#include <QDialog>

#include "editors/advrule/core/AdvRulePages.h"

class CAdvInfoBackRuleDlg : public QDialog {
  Q_OBJECT

 public:
  // The rule is found again at OK; once it is gone OK changes nothing and closes.
  CAdvInfoBackRuleDlg(QWidget* parent, AdvRuleFinder rule);

 public slots:
  void OnOK();

 private:
  const AdvRuleFinder m_rule;
};
