/*
 * Sends one note to each checked machine of a check-box tree and then hides the dialog, keeping
 * its texts and check marks. OnSend reads the checked addresses and the three texts, and hands
 * nothing to CNoteMessenger until every check has passed. RebuildTree fills the tree from the
 * store and loses the check marks; RefreshTree wraps it to carry them over by machine address.
 */
#include "console/machines/SendMessageDlg.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <unordered_set>

#include "common/AnsiCodec.h"
#include "common/ModelText.h"
#include "common/TextHelpers.h"
#include "console/controls/DlgKit.h"
#include "console/controls/MachineTreeEx.h"
#include "console/controls/MessageBox.h"
#include "console/machines/FindMachineDlg.h"
#include "console/session/ConsoleContext.h"
#include "console/session/NoteMessenger.h"
#include "res/ids/SendMessageIds.h"
#include "res/ids/SharedIds.h"

namespace {

constexpr uint32_t kNoteFlag = 1;

}  // namespace

CSendMsgDlg::CSendMsgDlg(QWidget* parent, const ConsoleContext& context) : QDialog(parent), tick_(&TickCount32) {
  SetControlId(this, ids::IDD_SEND_MESSAGE);
  setModal(false);
  setWindowTitle(Str(ids::IDS_SEND_CAPTION));

  tree_ = new CMachineTreeEx(&context.m_store, this);
  SetControlId(tree_, ids::IDC_SEND_TREE);
  // Gives the tree the function that runs its find dialog, so the tree control need not know that
  // dialog itself.
  tree_->SetFindDialog(&RunFindMachineDlg);
  auto* senderLabel = MakeControl<QLabel>(this, ids::IDC_SEND_SENDER_LABEL, ids::IDS_SEND_SENDER_LABEL);
  sender_ = new QLineEdit(Str(ids::IDS_SEND_SENDER), this);
  auto* receiverLabel = MakeControl<QLabel>(this, ids::IDC_SEND_RECEIVER_LABEL, ids::IDS_SEND_RECEIVER_LABEL);
  receiver_ = new QLineEdit(Str(ids::IDS_SEND_RECEIVER), this);
  text_ = new QPlainTextEdit(Str(ids::IDS_SEND_TEXT), this);
  auto* send = MakeControl<QPushButton>(this, ids::IDC_SEND_BUTTON, ids::IDS_SEND_BUTTON_TEXT);
  auto* close = MakeControl<QPushButton>(this, ids::IDC_SEND_CLOSE, ids::IDS_SEND_CLOSE_TEXT);
  connect(send, &QPushButton::clicked, this, &CSendMsgDlg::OnSend);
  connect(close, &QPushButton::clicked, this, &CSendMsgDlg::OnClose);

  // The third row has an empty label, since the note's text box stands without a caption.
  const FormRow rows[] = {
      {senderLabel, ids::IDC_SEND_SENDER, sender_},
      {receiverLabel, ids::IDC_SEND_RECEIVER, receiver_},
      {{}, ids::IDC_SEND_TEXT, text_},
  };
  QGridLayout* right = MakeForm(this, rows);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(send);
  buttons->addWidget(close);
  // rowCount() is the first free row below the form; the buttons span both the label and the field
  // column.
  right->addLayout(buttons, right->rowCount(), 0, 1, 2);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(tree_, 1);
  layout->addLayout(right, 1);

  RebuildTree();
}

void CSendMsgDlg::RebuildTree() {
  // Only the groups the console user may manage, with all their machines.
  tree_->RebuildAll(CMachineTreeEx::kRuleMode, CMachineTreeEx::kAllGroups, CMachineTreeEx::kAllMachines);
  if (QTreeWidgetItem* root = tree_->GetRootItem()) root->setExpanded(true);
}

void CSendMsgDlg::RefreshTree() {
  // The addresses are taken before the rebuild, because the tree items that carry the check marks
  // do not outlast it.
  std::unordered_set<uint32_t> checked;
  tree_->GetCheckedIpSet(checked);
  RebuildTree();
  QTreeWidgetItem* root = tree_->GetRootItem();
  // With nothing checked before, the freshly built tree is already right.
  if (!root || checked.empty()) return;
  // Walks groups and then machines, matching by address. A machine that is no longer in the
  // permitted groups has no item here and so drops out of the selection.
  for (int g = 0; g < root->childCount(); ++g) {
    QTreeWidgetItem* group = root->child(g);
    for (int m = 0; m < group->childCount(); ++m) {
      QTreeWidgetItem* machine = group->child(m);
      // As a click checks it: the group and the root follow.
      if (checked.contains(CMachineTreeEx::GetItemKey(machine))) machine->setCheckState(0, Qt::Checked);
    }
  }
}

// An empty source falls back to the system's tick count; calling an empty std::function in OnSend
// would throw.
void CSendMsgDlg::SetTickSource(TickSource source) { tick_ = source ? std::move(source) : TickSource(&TickCount32); }

// Lengths count UTF-16 units before the ANSI conversion. A nickname of 14 units passes and one of
// 15 is refused; both nicknames share one box and are tested before the text.
uint32_t CSendMsgDlg::CheckTexts(std::u16string_view sender, std::u16string_view receiver, std::u16string_view text) {
  auto badName = [](std::u16string_view name) { return name.empty() || name.size() > kMaxNickname; };
  if (badName(sender) || badName(receiver)) return ids::IDS_BAD_NAME;
  if (text.empty() || text.size() > kMaxText) return ids::IDS_SEND_BAD_TEXT;
  return 0;
}

void CSendMsgDlg::OnSend() {
  // The machines are checked first, so an empty selection is reported even when the texts are bad
  // too.
  std::vector<uint32_t> addresses;
  tree_->GetCheckedIps(addresses);
  if (addresses.empty()) {
    ShowStringBox(this, ids::IDS_NOTHING_CHOSEN);
    return;
  }
  const std::u16string sender = sender_->text().toStdU16String();
  const std::u16string receiver = receiver_->text().toStdU16String();
  const std::u16string text = text_->toPlainText().toStdU16String();
  if (const uint32_t refusal = CheckTexts(sender, receiver, text)) {
    ShowStringBox(this, refusal);
    return;
  }
  // Converted once, as all the notes carry the same three texts.
  const std::string ansiSender = ToAnsi(sender);
  const std::string ansiReceiver = ToAnsi(receiver);
  const std::string ansiText = ToAnsi(text);
  // The tick count is read again for each note, so notes of one round may carry different values.
  for (uint32_t address : addresses) {
    CNoteMessenger::Instance().Send(ansiSender, ansiReceiver, IpToString(address), ansiText, tick_(), kNoteFlag);
  }
  // The texts stay for the next use.
  hide();
}

void CSendMsgDlg::OnClose() { setVisible(!isVisible()); }
