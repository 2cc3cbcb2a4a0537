#include "editors/kit/RuleTreeDlg.h"

#include <QHBoxLayout>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <utility>

#include "common/MachineManager.h"
#include "console/controls/DlgKit.h"
#include "console/controls/MachineTreeEx.h"
#include "console/controls/MessageBox.h"
#include "console/machines/FindMachineDlg.h"
#include "console/session/LinkGateBox.h"
#include "editors/kit/EditorLink.h"
#include "link/ServerLink.h"
#include "res/ids/EditorKitIds.h"
#include "res/ids/SharedIds.h"

CRuleTreeDlg::CRuleTreeDlg(QWidget* parent, const ConsoleContext& context, int templateId, uint32_t captionId,
                           QWidget* page)
    : QDialog(parent), m_context(context), m_page(page) {
  SetControlId(this, templateId);
  setWindowTitle(Str(captionId));
  m_tree = new CMachineTreeEx(&m_context.m_store, this);
  SetControlId(m_tree, ids::IDC_RULE_TREE);
  m_tree->SetFindDialog(&RunFindMachineDlg);
  m_tree->setMinimumWidth(260);
  m_pageArea = new QScrollArea(this);
  m_pageArea->setFrameShape(QFrame::NoFrame);
  m_pageArea->setWidgetResizable(true);
  m_pageArea->setWidget(m_page);
  // OK runs the editor's own handler; the dialog closes only when that handler has applied the page.
  QDialogButtonBox* buttons = MakeOkCancel(this, &CRuleTreeDlg::OnOK);

  m_left = new QVBoxLayout;
  m_left->addWidget(m_tree, 1);
  auto* body = new QHBoxLayout;
  body->addLayout(m_left);
  body->addWidget(m_pageArea, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body, 1);
  layout->addWidget(buttons);

  // Connected before any editor checks an item in advance: checking selects it, and the page follows. The
  // tree makes its first item current, unselected, when it takes the focus: only a selected item is shown. A
  // current item selected later (a click on it) changes the selection alone; when the current item changes,
  // the selection changes first, while the old item is still current and no longer selected.
  connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
    if (current && current->isSelected()) OnItemSelected(current);
  });
  connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] {
    QTreeWidgetItem* current = m_tree->currentItem();
    if (current && current->isSelected()) OnItemSelected(current);
  });
}

void CRuleTreeDlg::showEvent(QShowEvent* event) {
  // Unless the caller has sized it.
  if (!m_sized && !testAttribute(Qt::WA_Resized)) {
    m_sized = true;
    // What the scroll area leaves out of its hint is what the whole page needs.
    const QSize wanted = sizeHint() + (m_page->sizeHint() - m_pageArea->sizeHint()).expandedTo(QSize(0, 0));
    // Room for the window's frame and title bar.
    constexpr int kFrameRoom = 48;
    const QScreen* shown = screen();
    const QSize room = shown ? shown->availableGeometry().size() - QSize(kFrameRoom / 3, kFrameRoom) : wanted;
    resize(wanted.boundedTo(room));
  }
  QDialog::showEvent(event);
}

void CRuleTreeDlg::OnItemSelected(QTreeWidgetItem* item) {
  if (!item) return;
  if (const CRule* rule = RuleOfItem(item)) ShowRule(*rule);
}

const CRule* CRuleTreeDlg::RuleOfItem(const QTreeWidgetItem* item) const {
  const CMachineManager& store = m_context.m_store;
  switch (item->type()) {
    case CMachineTreeEx::kRootItem:
      return store.GetGlobalRule();
    case CMachineTreeEx::kGroupItem:
      return store.GetGroupRule(CPolicyStore::NormalGroup(static_cast<int32_t>(CMachineTreeEx::GetItemKey(item))));
    case CMachineTreeEx::kMachineItem: {
      const CMachineItem* record = store.FindMachineByIp(CMachineTreeEx::GetItemKey(item));
      return record ? &record->GetOwnRule() : nullptr;
    }
    default:
      return nullptr;
  }
}

void CRuleTreeDlg::FillMachines(int32_t group, uint32_t address, bool checkFirstMachine) {
  m_tree->RebuildFiltered(CMachineTreeEx::kRuleMode, group, address);
  if (group != kNoGroup) {
    if (address != kNoAddress) {
      m_tree->CheckMachineByIp(address);
    } else {
      m_tree->CheckGroup(group);
    }
  } else if (checkFirstMachine) {
    m_tree->CheckFirstMachine();
  }
}

std::vector<uint32_t> CRuleTreeDlg::CheckedMachines() {
  std::vector<uint32_t> addresses;
  m_tree->GetCheckedIps(addresses);
  if (addresses.empty()) ShowStringBox(this, ids::IDS_NOTHING_CHOSEN);
  return addresses;
}

bool CRuleTreeDlg::Confirm(const std::u16string& question) {
  return ShowMessageBox(this, QString::fromStdU16String(question), BoxButtons::YesNo) == QMessageBox::Yes;
}

bool CRuleTreeDlg::LinkReady() { return PassLinkGate(this, &m_context.m_link); }

PacketSender CRuleTreeDlg::Sender() const { return LinkSender(m_context.m_link); }
