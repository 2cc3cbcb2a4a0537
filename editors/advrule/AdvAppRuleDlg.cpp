#include "editors/advrule/AdvAppRuleDlg.h"

#include <QVBoxLayout>

#include "common/AdvRule.h"
#include "console/controls/DlgKit.h"
#include "editors/simplerule/SimpleRulePage.h"
#include "res/ids/AdvRuleIds.h"

CAdvAppRuleDlg::CAdvAppRuleDlg(QWidget* parent, CAdvRule& rule) : QDialog(parent), m_rule(rule) {
  SetControlId(this, ids::IDD_ADV_APP_RULE);
  setWindowTitle(Str(ids::IDS_AR_CAPTION_APP));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new CSimpleRulePage(this), 1);
  layout->addWidget(MakeOkCancel(this, &CAdvAppRuleDlg::OnOK));
  SimpleRuleToDialog(this, m_rule.m_nAS);
}

void CAdvAppRuleDlg::OnOK() {
  SimpleRuleFromDialog(this, m_rule.m_nAS);
  accept();
}
