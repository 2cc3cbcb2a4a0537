/*
 * Combines the tree dialog with the switch page; a rule passed to ShowRule has its mask spread
 * over the boxes.
 */
#include "editors/simplerule/SimpleRuleDlg.h"

#include "common/Rule.h"
#include "editors/simplerule/SimpleRulePage.h"

CSimpleRuleDlg::CSimpleRuleDlg(QWidget* parent, const ConsoleContext& context, int templateId, uint32_t captionId)
    : CRuleTreeDlg(parent, context, templateId, captionId, new CSimpleRulePage) {}

void CSimpleRuleDlg::ShowRule(const CRule& rule) { SimpleRuleToDialog(this, rule.m_nSwitchMask); }
