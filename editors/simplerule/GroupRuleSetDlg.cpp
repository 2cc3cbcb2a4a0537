/*
 * Offers the groups in the tree, and on OK applies one set of box states to every checked group
 * through SetGroupSimpleRules.
 */
#include "editors/simplerule/GroupRuleSetDlg.h"

#include "console/controls/MachineTreeEx.h"
#include "console/controls/MessageBox.h"
#include "editors/kit/core/ConfirmText.h"
#include "editors/simplerule/SimpleRulePage.h"
#include "editors/simplerule/core/SimpleRuleRequests.h"
#include "link/ServerLink.h"
#include "res/ids/SharedIds.h"
#include "res/ids/SwitchMaskIds.h"

CGroupRuleSetDlg::CGroupRuleSetDlg(const ConsoleContext& context, int32_t group)
    : CSimpleRuleDlg(context.m_parent, context, ids::IDD_GROUP_RULE_SET, ids::IDS_SR_CAPTION_GROUP) {
  Tree()->FillGroups(CMachineTreeEx::kRuleMode, group);
  // Checking the preset group selects it, so its mask is what the boxes show.
  if (group != kNoGroup) Tree()->CheckGroup(group);
}

void CGroupRuleSetDlg::OnOK() {
  std::vector<int32_t> groups;
  std::vector<std::string> names;
  Tree()->GetCheckedGroups(groups, names);
  // An empty selection is answered with a box of its own, so the confirmation text is built only
  // from at least one group.
  if (groups.empty()) {
    ShowStringBox(this, ids::IDS_NO_GROUP_CHECKED);
    return;
  }
  // A No or a failed LinkReady returns before any mask changes, and the dialog stays open with its
  // checks.
  if (!Confirm(GroupConfirmText(groups, names)) || !LinkReady()) return;
  SetGroupSimpleRules(m_context.m_store, m_context.m_link.Composer(), Sender(), groups, ReadSimpleRuleBoxes(this));
  accept();
}
