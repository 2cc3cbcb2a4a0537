// The application part (the AS mask) of one advanced rule: the switch-mask page with box 1242 hidden shows it,
// and OK writes the boxes back into the rule in place. Nothing is sent: the advanced-rule page sends the whole
// rule set later.
#pragma once

#include <QDialog>

#include "editors/advrule/core/AdvRulePages.h"

class CAdvAppRuleDlg : public QDialog {
  Q_OBJECT

 public:
  // The rule is found again at OK; once it is gone OK changes nothing and closes.
  CAdvAppRuleDlg(QWidget* parent, AdvRuleFinder rule);

 public slots:
  void OnOK();

 private:
  const AdvRuleFinder m_rule;
};
