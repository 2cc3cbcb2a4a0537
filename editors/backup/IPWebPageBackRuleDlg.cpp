#include "editors/backup/IPWebPageBackRuleDlg.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "common/Rule.h"
#include "console/controls/DlgKit.h"
#include "console/controls/MachineTreeEx.h"
#include "console/controls/MessageBox.h"
#include "editors/backup/core/BackupRuleBits.h"
#include "editors/backup/core/BackupRuleRequests.h"
#include "editors/kit/MaskPage.h"
#include "editors/kit/core/ConfirmText.h"
#include "link/ServerLink.h"
#include "res/ids/BackupRuleIds.h"

namespace {

// Box 1442 in its group box, then the list of machines under its label, then the warning.
QWidget* MakePage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new CMaskPage(FullPageBackupLayout(), page));
  layout->addWidget(MakeControl<QLabel>(page, ids::IDC_BR_PAGE_MACHINES_LABEL, ids::IDS_BR_PAGE_MACHINES_LABEL));
  auto* machines = new QPlainTextEdit(page);
  SetControlId(machines, ids::IDC_BR_PAGE_MACHINES);
  machines->setReadOnly(true);
  layout->addWidget(machines, 1);
  auto* warning = MakeControl<QLabel>(page, ids::IDC_BR_PAGE_WARNING, ids::IDS_BR_PAGE_WARNING);
  warning->setWordWrap(true);
  layout->addWidget(warning);
  return page;
}

}  // namespace

CIPWebPageBackRuleDlg::CIPWebPageBackRuleDlg(const ConsoleContext& context, int32_t group, uint32_t address)
    : CRuleTreeDlg(context.m_parent, context, ids::IDD_IP_WEB_PAGE_BACK_RULE, ids::IDS_BR_CAPTION_FULL_PAGE,
                   MakePage()),
      m_fullPage(FindById<QCheckBox>(Page(), ids::IDC_BR_FULL_PAGE)),
      m_machines(FindById<QPlainTextEdit>(Page(), ids::IDC_BR_PAGE_MACHINES)) {
  FillMachines(group, address, false);
}

void CIPWebPageBackRuleDlg::ShowRule(const CRule& rule) {
  MaskToDialog(this, FullPageBackupLayout(), rule.m_nBackupMask);
}

void CIPWebPageBackRuleDlg::OnItemSelected(QTreeWidgetItem* item) {
  CRuleTreeDlg::OnItemSelected(item);
  std::vector<uint32_t> addresses;
  Tree()->GetCheckedIps(addresses);
  ShowMachines(addresses);
}

void CIPWebPageBackRuleDlg::ShowMachines(const std::vector<uint32_t>& addresses) {
  // The edit breaks lines at "\n".
  m_machines->setPlainText(QString::fromStdU16String(FullPageMachineList(addresses)).replace("\r\n", "\n"));
}

void CIPWebPageBackRuleDlg::OnOK() {
  const std::vector<uint32_t> addresses = CheckedMachines();
  if (addresses.empty()) return;
  if (addresses.size() > kMaxFullPageMachines) {
    ShowStringBox(this, ids::IDS_BR_TOO_MANY_MACHINES);
    return;
  }
  ShowMachines(addresses);
  if (!Confirm(MachineConfirmText(addresses)) || !LinkReady()) return;
  SetMachineFullPageBackup(m_context.m_store, m_context.m_link.Composer(), Sender(), addresses,
                           m_fullPage->isChecked());
  accept();
}
