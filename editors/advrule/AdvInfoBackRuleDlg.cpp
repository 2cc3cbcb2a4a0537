/*
 * Shows one rule's backup mask on a page of boxes and writes it back on OK, fetching the rule
 * through the finder each time because no pointer is kept.
 */
#include "editors/advrule/AdvInfoBackRuleDlg.h"

#include <QVBoxLayout>
#include <utility>

#include "common/AdvRule.h"
#include "console/controls/DlgKit.h"
#include "editors/backup/BackupRulePage.h"
#include "res/ids/BackupRuleIds.h"

CAdvInfoBackRuleDlg::CAdvInfoBackRuleDlg(QWidget* parent, AdvRuleFinder rule)
    : QDialog(parent), m_rule(std::move(rule)) {
  SetControlId(this, ids::IDD_ADV_INFO_BACK_RULE);
  setWindowTitle(Str(ids::IDS_BR_CAPTION_ADVANCED));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new CBackupRulePage(this), 1);
  layout->addWidget(MakeOkCancel(this, &CAdvInfoBackRuleDlg::OnOK));
  // If the rule is already gone, the dialog still opens, with the boxes as the page made them.
  if (const CAdvRule* found = m_rule()) BackupRuleToDialog(this, found->m_nAB);
}

void CAdvInfoBackRuleDlg::OnOK() {
  CAdvRule* found = m_rule();
  if (!found) {
    reject();
    return;
  }
  BackupRuleFromDialog(this, found->m_nAB);
  accept();
}
