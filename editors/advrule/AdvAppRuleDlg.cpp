/*
 * Shows one rule's application mask on a page of boxes and writes it back on OK, fetching the rule
 * through the finder each time because no pointer is kept.
 */
#include "editors/advrule/AdvAppRuleDlg.h"

#include <QVBoxLayout>
#include <utility>

#include "common/AdvRule.h"
#include "console/controls/DlgKit.h"
#include "editors/simplerule/SimpleRulePage.h"
#include "res/ids/AdvRuleIds.h"

CAdvAppRuleDlg::CAdvAppRuleDlg(QWidget* parent, AdvRuleFinder rule) : QDialog(parent), m_rule(std::move(rule)) {
  SetControlId(this, ids::IDD_ADV_APP_RULE);
  setWindowTitle(Str(ids::IDS_AR_CAPTION_APP));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new CSimpleRulePage(this), 1);
  layout->addWidget(MakeOkCancel(this, &CAdvAppRuleDlg::OnOK));
  // If the rule is already gone, the dialog still opens, with the page unfilled.
  if (const CAdvRule* found = m_rule()) SimpleRuleToDialog(this, found->m_nAS);
}

void CAdvAppRuleDlg::OnOK() {
  CAdvRule* found = m_rule();
  if (!found) {
    reject();
    return;
  }
  SimpleRuleFromDialog(this, found->m_nAS);
  accept();
}
