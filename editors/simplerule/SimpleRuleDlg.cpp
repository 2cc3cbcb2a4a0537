#include "editors/simplerule/SimpleRuleDlg.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/MachineManager.h"
#include "console/controls/DlgKit.h"
#include "console/controls/MachineTreeEx.h"
#include "editors/simplerule/SimpleRulePage.h"
#include "link/ServerLink.h"
#include "res/ids/SwitchMaskIds.h"

CSimpleRuleDlg::CSimpleRuleDlg(QWidget* parent, int templateId, uint32_t captionId, CMachineManager* manager,
                               CServerLink* link)
    : QDialog(parent), manager_(manager), link_(link) {
  SetControlId(this, templateId);
  setWindowTitle(Str(captionId));
  tree_ = new CMachineTreeEx(this);
  SetControlId(tree_, ids::IDC_RULE_TREE);
  tree_->setMinimumWidth(260);
  page_ = new CSimpleRulePage(this);
  // OK runs the dialog's own handler; the dialog closes only when that handler has applied the boxes.
  QDialogButtonBox* buttons = MakeOkCancel(this, &CSimpleRuleDlg::OnOK);

  left_ = new QVBoxLayout;
  left_->addWidget(tree_, 1);
  auto* body = new QHBoxLayout;
  body->addLayout(left_);
  body->addWidget(page_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body, 1);
  layout->addWidget(buttons);

  connect(tree_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnItemSelected(current); });
}

const CRule* CSimpleRuleDlg::RuleOfItem(const QTreeWidgetItem* item) const {
  switch (item->type()) {
    case CMachineTreeEx::kRootItem:
      return manager_->GetGlobalRule();
    case CMachineTreeEx::kGroupItem:
      return manager_->GetGroupRule(CPolicyStore::NormalGroup(static_cast<int32_t>(CMachineTreeEx::GetItemKey(item))));
    default:
      return nullptr;
  }
}

void CSimpleRuleDlg::OnItemSelected(QTreeWidgetItem* item) {
  if (!item || !manager_) return;
  if (const CRule* rule = RuleOfItem(item)) SimpleRuleToDialog(this, rule->m_nSwitchMask);
}

void CSimpleRuleDlg::Send(std::string packet) const {
  if (link_) link_->SendString(std::move(packet));
}
