#include "editors/simplerule/SimpleRuleDlg.h"

#include <QHBoxLayout>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/MachineManager.h"
#include "console/controls/DlgKit.h"
#include "console/controls/MachineTreeEx.h"
#include "console/machines/FindMachineDlg.h"
#include "editors/simplerule/SimpleRulePage.h"
#include "link/ServerLink.h"
#include "res/ids/SwitchMaskIds.h"

CSimpleRuleDlg::CSimpleRuleDlg(QWidget* parent, const ConsoleContext& context, int templateId, uint32_t captionId)
    : QDialog(parent), m_context(context) {
  SetControlId(this, templateId);
  setWindowTitle(Str(captionId));
  tree_ = new CMachineTreeEx(&m_context.m_store, this);
  SetControlId(tree_, ids::IDC_RULE_TREE);
  tree_->SetFindDialog(&RunFindMachineDlg);
  tree_->setMinimumWidth(260);
  page_ = new CSimpleRulePage;
  pageArea_ = new QScrollArea(this);
  pageArea_->setFrameShape(QFrame::NoFrame);
  pageArea_->setWidgetResizable(true);
  pageArea_->setWidget(page_);
  // OK runs the dialog's own handler; the dialog closes only when that handler has applied the boxes.
  QDialogButtonBox* buttons = MakeOkCancel(this, &CSimpleRuleDlg::OnOK);

  left_ = new QVBoxLayout;
  left_->addWidget(tree_, 1);
  auto* body = new QHBoxLayout;
  body->addLayout(left_);
  body->addWidget(pageArea_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body, 1);
  layout->addWidget(buttons);

  connect(tree_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnItemSelected(current); });
}

const CRule* CSimpleRuleDlg::RuleOfItem(const QTreeWidgetItem* item) const {
  switch (item->type()) {
    case CMachineTreeEx::kRootItem:
      return m_context.m_store.GetGlobalRule();
    case CMachineTreeEx::kGroupItem:
      return m_context.m_store.GetGroupRule(
          CPolicyStore::NormalGroup(static_cast<int32_t>(CMachineTreeEx::GetItemKey(item))));
    default:
      return nullptr;
  }
}

void CSimpleRuleDlg::showEvent(QShowEvent* event) {
  // Unless the caller has sized it.
  if (!sized_ && !testAttribute(Qt::WA_Resized)) {
    sized_ = true;
    // What the scroll area leaves out of its hint is what the whole page needs.
    const QSize wanted = sizeHint() + (page_->sizeHint() - pageArea_->sizeHint()).expandedTo(QSize(0, 0));
    // Room for the window's frame and title bar.
    constexpr int kFrameRoom = 48;
    const QScreen* shown = screen();
    const QSize room = shown ? shown->availableGeometry().size() - QSize(kFrameRoom / 3, kFrameRoom) : wanted;
    resize(wanted.boundedTo(room));
  }
  QDialog::showEvent(event);
}

void CSimpleRuleDlg::OnItemSelected(QTreeWidgetItem* item) {
  if (!item) return;
  if (const CRule* rule = RuleOfItem(item)) SimpleRuleToDialog(this, rule->m_nSwitchMask);
}

void CSimpleRuleDlg::Send(std::string packet) const { m_context.m_link.SendString(std::move(packet)); }
