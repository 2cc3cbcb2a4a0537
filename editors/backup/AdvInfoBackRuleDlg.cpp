#include "editors/backup/AdvInfoBackRuleDlg.h"

#include <QVBoxLayout>

#include "common/AdvRule.h"
#include "console/controls/DlgKit.h"
#include "editors/backup/BackupRulePage.h"
#include "res/ids/BackupRuleIds.h"

CAdvInfoBackRuleDlg::CAdvInfoBackRuleDlg(QWidget* parent, CAdvRule& rule) : QDialog(parent), m_rule(rule) {
  SetControlId(this, ids::IDD_ADV_INFO_BACK_RULE);
  setWindowTitle(Str(ids::IDS_BR_CAPTION_ADVANCED));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new CBackupRulePage(this), 1);
  layout->addWidget(MakeOkCancel(this, &CAdvInfoBackRuleDlg::OnOK));
  BackupRuleToDialog(this, m_rule.m_nAB);
}

void CAdvInfoBackRuleDlg::OnOK() {
  BackupRuleFromDialog(this, m_rule.m_nAB);
  accept();
}
