/*
 * Loads the global rule set's switch mask into the boxes when the dialog opens, and on OK passes
 * the boxes to SetGlobalSimpleRule, which stores the merged mask and sends it.
 */
#include "editors/simplerule/AllMachineSimpleRuleDlg.h"

#include <QVBoxLayout>

#include "common/MachineManager.h"
#include "console/controls/DlgKit.h"
#include "console/controls/MachineTreeEx.h"
#include "console/controls/MessageBox.h"
#include "editors/simplerule/SimpleRulePage.h"
#include "editors/simplerule/core/SimpleRuleRequests.h"
#include "link/ServerLink.h"
#include "res/ids/SwitchMaskIds.h"

CAllMachineSimpleRuleDlg::CAllMachineSimpleRuleDlg(const ConsoleContext& context)
    : CSimpleRuleDlg(context.m_parent, context, ids::IDD_ALL_MACHINE_SIMPLE_RULE, ids::IDS_SR_CAPTION_GLOBAL) {
  auto* note = MakeControl<QLabel>(this, ids::IDC_RULE_GLOBAL_NOTE, ids::IDS_SR_GLOBAL_NOTE);
  note->setWordWrap(true);
  note->setMaximumWidth(260);
  LeftColumn()->addWidget(note);

  Tree()->InitRoot();
  // Without a global rule set the boxes keep the state the page gave them.
  if (const CRule* global = m_context.m_store.GetGlobalRule()) SimpleRuleToDialog(this, global->m_nSwitchMask);
}

void CAllMachineSimpleRuleDlg::OnOK() {
  // The question comes first and LinkReady second; failing either leaves the dialog open and the
  // stored mask unchanged.
  if (ShowStringBox(this, ids::IDS_SR_GLOBAL_CONFIRM, BoxButtons::YesNo) != QMessageBox::Yes || !LinkReady()) return;
  SetGlobalSimpleRule(m_context.m_store, m_context.m_link.Composer(), Sender(), ReadSimpleRuleBoxes(this));
  accept();
}
