/*
 * Fills the tree with machines under the given presets, and on OK gives every checked machine the
 * mask read from the boxes.
 */
#include "editors/simplerule/IPRuleSetDlg.h"

#include "editors/kit/core/ConfirmText.h"
#include "editors/simplerule/SimpleRulePage.h"
#include "editors/simplerule/core/SimpleRuleRequests.h"
#include "link/ServerLink.h"
#include "res/ids/SwitchMaskIds.h"

CIPRuleSetDlg::CIPRuleSetDlg(const ConsoleContext& context, int32_t group, uint32_t address)
    : CSimpleRuleDlg(context.m_parent, context, ids::IDD_IP_RULE_SET, ids::IDS_SR_CAPTION_MACHINE) {
  FillMachines(group, address, false);
}

void CIPRuleSetDlg::OnOK() {
  const std::vector<uint32_t> addresses = CheckedMachines();
  // The tests run left to right: no confirmation for an empty list, and no link check before the
  // Yes.
  if (addresses.empty() || !Confirm(MachineConfirmText(addresses)) || !LinkReady()) return;
  SetMachineSimpleRules(m_context.m_store, m_context.m_link.Composer(), Sender(), addresses, ReadSimpleRuleBoxes(this));
  accept();
}
