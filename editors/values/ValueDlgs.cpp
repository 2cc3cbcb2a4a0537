/*
 * Builds the small value dialogs and moves what was typed into their public members on OK. Each
 * constructor creates its edits, lists them as form rows and leaves the window to LayOut. Most
 * OnOK handlers hand the input to a check and its result to AcceptOrShow, where 0 closes the
 * dialog and any other value is the string id of the box to show. The single-address dialog asks a
 * question instead, and the subnet dialog stays open without a box. Some handlers write their
 * members before the check, so callers should read them only after Accepted.
 */
#include "editors/values/ValueDlgs.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <span>

#include "common/TextHelpers.h"
#include "console/controls/DlgKit.h"
#include "console/controls/IpAddressEdit.h"
#include "console/controls/MessageBox.h"
#include "res/ids/ValueDlgIds.h"

namespace {

// What every template holds: its rows, the hint below them, and OK and Cancel.
template <typename Dialog>
void LayOut(Dialog* dialog, int dialogId, uint32_t captionId, std::span<const FormRow> rows, uint32_t hintId) {
  // Dialog is deduced from the pointer passed in, so OK is tied to that class's own OnOK, which is
  // not virtual. A subclass that declares another OnOK would not have it called by this button.
  SetControlId(dialog, dialogId);
  dialog->setWindowTitle(Str(captionId));
  // Constructed with the dialog as parent, the layout is installed on it and deleted with it.
  auto* layout = new QVBoxLayout(dialog);
  layout->addLayout(MakeForm(dialog, rows));
  // Hint id 0 means no hint line, as the two no-block dialogs pass it.
  if (hintId != 0) layout->addWidget(MakeControl<QLabel>(dialog, 0, hintId));  // its lines as the text breaks them
  layout->addWidget(MakeOkCancel<Dialog>(dialog, ids::IDS_VALUE_OK, ids::IDS_VALUE_CANCEL, &Dialog::OnOK));
  // A fixed size, as the templates have.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// An accepted value closes the dialog; a refused one shows its box and leaves the dialog open.
void AcceptOrShow(QDialog* dialog, uint32_t box) {
  if (box != 0) {
    ShowStringBox(dialog, box);
  } else {
    dialog->accept();
  }
}

}  // namespace

// The kind is kept because the check runs later, in OnOK, and needs it to pick its rule.
CValueTextDlg::CValueTextDlg(QWidget* parent, const Template& form)
    : QDialog(parent), m_kind(form.kind), m_edit(new QLineEdit(this)) {
  const FormRow rows[] = {{form.labelId, form.editId, m_edit}};
  LayOut<CValueTextDlg>(this, form.dialogId, form.captionId, rows, form.hintId);
}

// m_strText is written only when the text passes, so a refused text never lands in it.
void CValueTextDlg::OnOK() { AcceptOrShow(this, CheckValueText(m_kind, m_edit->text().toStdU16String(), m_strText)); }

// The braces fill Template by position: dialog, caption, label, edit, hint, kind. The first five
// are all integers, so the compiler would not notice two of them swapped.
CAddAdvRuleDlg::CAddAdvRuleDlg(QWidget* parent)
    : CValueTextDlg(parent, {ids::IDD_ADD_ADV_RULE, ids::IDS_VALUE_CAPTION_ADV_RULE, ids::IDS_VALUE_LABEL_ADV_RULE,
                             ids::IDC_ADV_RULE_NAME, ids::IDS_VALUE_HINT_ADV_RULE, ValueTextKind::kRuleName}) {}

// The dot is among the refused characters: ".txt" brings the box, while "TXT" is kept as "txt".
CAddFileExternDlg::CAddFileExternDlg(QWidget* parent)
    : CValueTextDlg(parent,
                    {ids::IDD_ADD_FILE_EXTERN, ids::IDS_VALUE_CAPTION_FILE_EXTERN, ids::IDS_VALUE_LABEL_FILE_EXTERN,
                     ids::IDC_FILE_EXTERN, ids::IDS_VALUE_HINT_FILE_EXTERN, ValueTextKind::kFileExtension}) {}

CAddKeyWordDlg::CAddKeyWordDlg(QWidget* parent)
    : CValueTextDlg(parent, {ids::IDD_ADD_KEY_WORD, ids::IDS_VALUE_CAPTION_KEY_WORD, ids::IDS_VALUE_LABEL_KEY_WORD,
                             ids::IDC_KEY_WORD, ids::IDS_VALUE_HINT_KEY_WORD, ValueTextKind::kKeyWord}) {}

CAddURLDlg::CAddURLDlg(QWidget* parent)
    : CValueTextDlg(parent, {ids::IDD_ADD_URL, ids::IDS_VALUE_CAPTION_URL, ids::IDS_VALUE_LABEL_URL, ids::IDC_URL,
                             ids::IDS_VALUE_HINT_URL, ValueTextKind::kSite}) {}

// "Mail.Net" is kept as "mail.net"; a plain "mail" is refused for want of a dot.
CAddMailDlg::CAddMailDlg(QWidget* parent)
    : CValueTextDlg(parent, {ids::IDD_ADD_MAIL, ids::IDS_VALUE_CAPTION_MAIL, ids::IDS_VALUE_LABEL_MAIL, ids::IDC_MAIL,
                             ids::IDS_VALUE_HINT_MAIL, ValueTextKind::kMailDomain}) {}

CAddIPSectDlg::CAddIPSectDlg(QWidget* parent)
    : QDialog(parent), m_start(new CIpAddressEdit(this)), m_end(new CIpAddressEdit(this)) {
  const FormRow rows[] = {
      {ids::IDS_VALUE_LABEL_START_IP, ids::IDC_IP_SECT_START, m_start},
      {ids::IDS_VALUE_LABEL_END_IP, ids::IDC_IP_SECT_END, m_end},
  };
  LayOut(this, ids::IDD_ADD_IP_SECT, ids::IDS_VALUE_CAPTION_IP_SECT, rows, ids::IDS_VALUE_HINT_IP_SECT);
  // Only the start edit is connected, so setting the end from the slot does not call the slot
  // again.
  connect(m_start, &CIpAddressEdit::fieldChanged, this, &CAddIPSectDlg::OnStartChanged);
}

void CAddIPSectDlg::OnStartChanged() { m_end->SetAddress(RangeEndOf(m_start->Address())); }

void CAddIPSectDlg::OnOK() {
  // Both members are set before the check, which reads them; after a refusal they hold the refused
  // range.
  m_dwStartIp = m_start->Address();
  m_dwEndIp = m_end->Address();
  AcceptOrShow(this, CheckAddressRange(m_dwStartIp, m_dwEndIp));
}

CAddPortSectDlg::CAddPortSectDlg(QWidget* parent)
    : QDialog(parent), m_start(new QLineEdit(this)), m_end(new QLineEdit(this)) {
  const FormRow rows[] = {
      {ids::IDS_VALUE_LABEL_START_PORT, ids::IDC_PORT_SECT_START, m_start},
      {ids::IDS_VALUE_LABEL_END_PORT, ids::IDC_PORT_SECT_END, m_end},
  };
  LayOut(this, ids::IDD_ADD_PORT_SECT, ids::IDS_VALUE_CAPTION_PORT_SECT, rows, ids::IDS_VALUE_HINT_PORT_SECT);
}

void CAddPortSectDlg::OnOK() {
  // Unlike the address range, the two ports are written only if the whole range passes: 100 to 80
  // shows the box and leaves both as they were.
  AcceptOrShow(
      this, CheckPortRange(m_start->text().toStdU16String(), m_end->text().toStdU16String(), m_nStartPort, m_nEndPort));
}

CAddNoBlockIPDlg::CAddNoBlockIPDlg(QWidget* parent) : QDialog(parent), m_address(new CIpAddressEdit(this)) {
  const FormRow rows[] = {{ids::IDS_VALUE_LABEL_IP, ids::IDC_NO_BLOCK_IP, m_address}};
  LayOut(this, ids::IDD_ADD_NO_BLOCK_IP, ids::IDS_VALUE_CAPTION_NO_BLOCK_IP, rows, 0);
}

void CAddNoBlockIPDlg::OnOK() {
  const QString question = QString::fromStdU16String(AddAddressQuestion(m_address->Text()));
  // Any answer but Yes returns before m_dwInputIp is written and leaves the dialog open.
  if (ShowMessageBox(this, question, BoxButtons::YesNo) != QMessageBox::Yes) return;
  m_dwInputIp = m_address->Address();
  accept();
}

CAddNoBlockPortDlg::CAddNoBlockPortDlg(QWidget* parent) : QDialog(parent), m_port(new QLineEdit(this)) {
  const FormRow rows[] = {{ids::IDS_VALUE_LABEL_PORT, ids::IDC_NO_BLOCK_PORT, m_port}};
  LayOut(this, ids::IDD_ADD_NO_BLOCK_PORT, ids::IDS_VALUE_CAPTION_NO_BLOCK_PORT, rows, 0);
}

// m_nPort keeps its earlier value when the text is refused.
void CAddNoBlockPortDlg::OnOK() { AcceptOrShow(this, CheckPort(m_port->text().toStdU16String(), m_nPort)); }

CAddSubNetDlg::CAddSubNetDlg(QWidget* parent)
    : QDialog(parent), m_subnet(new CIpAddressEdit(this)), m_mask(new CIpAddressEdit(this)) {
  const FormRow rows[] = {
      {ids::IDS_VALUE_LABEL_SUBNET, ids::IDC_SUBNET, m_subnet},
      {ids::IDS_VALUE_LABEL_MASK, ids::IDC_SUBNET_MASK, m_mask},
  };
  LayOut(this, ids::IDD_ADD_SUBNET, ids::IDS_VALUE_CAPTION_SUBNET, rows, ids::IDS_VALUE_HINT_SUBNET);
  // Preset for the usual subnet of 256 addresses, where only the subnet itself has to be typed.
  m_mask->SetText(u"255.255.255.0");
}

void CAddSubNetDlg::OnOK() {
  // The texts are copied before the test, so both members change even when the dialog stays open.
  // They hold dotted text, not numbers.
  m_strSubnet = m_subnet->Text();
  m_strMask = m_mask->Text();
  if (IsSubnetAccepted(m_strSubnet)) accept();
}
