#include "editors/simplerule/IPRuleSetDlg.h"

#include "common/MachineManager.h"
#include "console/controls/MachineTreeEx.h"
#include "console/controls/MessageBox.h"
#include "editors/simplerule/SimpleRulePage.h"
#include "editors/simplerule/core/SimpleRuleRequests.h"
#include "link/ServerLink.h"
#include "res/ids/SwitchMaskIds.h"

CIPRuleSetDlg::CIPRuleSetDlg(QWidget* parent, const ConsoleContext& context, int32_t group, uint32_t address)
    : CSimpleRuleDlg(parent, context, ids::IDD_IP_RULE_SET, ids::IDS_SR_CAPTION_MACHINE),
      group_(group),
      address_(address) {
  Tree()->RebuildFiltered(CMachineTreeEx::kRuleMode, group_, address_);
  // Checking the preset item selects it, so its mask is what the boxes show.
  if (group_ != kNoGroup) {
    if (address_ != kNoAddress) {
      Tree()->CheckMachineByIp(address_);
    } else {
      Tree()->CheckGroup(group_);
    }
  }
}

const CRule* CIPRuleSetDlg::RuleOfItem(const QTreeWidgetItem* item) const {
  if (item->type() != CMachineTreeEx::kMachineItem) return CSimpleRuleDlg::RuleOfItem(item);
  const CMachineItem* record = m_context.m_store.FindMachineByIp(CMachineTreeEx::GetItemKey(item));
  return record ? &record->GetOwnRule() : nullptr;
}

void CIPRuleSetDlg::OnOK() {
  std::vector<uint32_t> addresses;
  Tree()->GetCheckedIps(addresses);
  if (addresses.empty()) {
    ShowStringBox(this, ids::IDS_SR_NO_MACHINE_CHECKED);
    return;
  }
  const QString question = QString::fromStdU16String(MachineConfirmText(addresses));
  if (ShowMessageBox(this, question, BoxButtons::YesNo) != QMessageBox::Yes) return;
  SetMachineSimpleRules(
      m_context.m_store, m_context.m_link.Composer(), [this](std::string p) { Send(std::move(p)); }, addresses,
      ReadSimpleRuleBoxes(this));
  accept();
}
