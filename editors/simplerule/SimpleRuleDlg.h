// The frame shared by the simple switch-mask editors of the whole network, the groups and the machines: the
// rule editors' tree-and-page dialog with the page of switch boxes, which shows a rule set's switch mask.
#pragma once

#include "editors/kit/RuleTreeDlg.h"

class CSimpleRuleDlg : public CRuleTreeDlg {
  Q_OBJECT

 protected:
  CSimpleRuleDlg(QWidget* parent, const ConsoleContext& context, int templateId, uint32_t captionId);

  void ShowRule(const CRule& rule) override;
};
