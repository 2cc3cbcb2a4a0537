#include "editors/backup/IPSimpleBackRuleDlg.h"

#include <QVBoxLayout>

#include "common/Rule.h"
#include "console/controls/DlgKit.h"
#include "editors/backup/BackupRulePage.h"
#include "editors/backup/core/BackupRuleRequests.h"
#include "editors/kit/core/ConfirmText.h"
#include "link/ServerLink.h"
#include "res/ids/BackupRuleIds.h"

CIPSimpleBackRuleDlg::CIPSimpleBackRuleDlg(const ConsoleContext& context, int32_t group, uint32_t address)
    : CRuleTreeDlg(context.m_parent, context, ids::IDD_IP_SIMPLE_BACK_RULE, ids::IDS_BR_CAPTION_MACHINE,
                   new CBackupRulePage) {
  auto* note = MakeControl<QLabel>(this, ids::IDC_BR_MACHINE_NOTE, ids::IDS_BR_MACHINE_NOTE);
  note->setWordWrap(true);
  note->setMaximumWidth(260);
  LeftColumn()->addWidget(note);
  FillMachines(group, address, true);
}

void CIPSimpleBackRuleDlg::ShowRule(const CRule& rule) { BackupRuleToDialog(this, rule.m_nBackupMask); }

void CIPSimpleBackRuleDlg::OnOK() {
  const std::vector<uint32_t> addresses = CheckedMachines();
  if (addresses.empty() || !Confirm(MachineConfirmText(addresses)) || !LinkReady()) return;
  SetMachineBackupRules(m_context.m_store, m_context.m_link.Composer(), Sender(), addresses, ReadBackupRuleBoxes(this));
  accept();
}
