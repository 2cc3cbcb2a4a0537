/*
 * Fills a form from one machine record and passes the edited texts to CMachineInfoEdit, which does
 * the checking, the change to the store and the sending. The constructor builds the fields, then
 * OnInitDialog loads them; OnOK gathers them again and closes the dialog only when Apply names no
 * box. The machine is known by its address alone, so the record is looked up anew on each use.
 */
#include "console/machines/MotifyMachineInfoDlg.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "common/MachineManager.h"
#include "console/controls/DlgKit.h"
#include "console/controls/IpAddressEdit.h"
#include "console/controls/MessageBox.h"
#include "res/ids/MachineDlgIds.h"

CMotifyMachineInfoDlg::CMotifyMachineInfoDlg(QWidget* parent, const ConsoleContext& context, uint32_t address)
    : QDialog(parent),
      m_context(context),
      m_edit(context.m_store, address),
      m_mark(new QLineEdit(this)),
      m_name(new QLineEdit(this)),
      m_address(new CIpAddressEdit(this)),
      m_bound(new CIpAddressEdit(this)),
      m_mac(new QLineEdit(this)) {
  SetControlId(this, ids::IDD_MACHINE_MODIFY);
  setWindowTitle(Str(ids::IDS_MODIFY_CAPTION));
  auto* note = MakeControl<QLabel>(this, 0, ids::IDS_MODIFY_NOTE);
  note->setWordWrap(true);

  const FormRow rows[] = {
      {ids::IDS_MODIFY_MARK_LABEL, ids::IDC_MODIFY_MARK, m_mark},
      {ids::IDS_MODIFY_NAME_LABEL, ids::IDC_MODIFY_NAME, m_name},
      {ids::IDS_MODIFY_ADDRESS_LABEL, ids::IDC_MODIFY_ADDRESS, m_address},
      {ids::IDS_MODIFY_BOUND_LABEL, ids::IDC_MODIFY_BOUND, m_bound},
      {ids::IDS_ADD_MAC_LABEL, ids::IDC_MODIFY_MAC, m_mac},
  };
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(MakeForm(this, rows));
  layout->addWidget(note);
  layout->addWidget(MakeOkCancel(this, ids::IDS_MACHINE_OK, ids::IDS_MACHINE_CANCEL, &CMotifyMachineInfoDlg::OnOK));
  // Comes last because it writes into the fields created above.
  OnInitDialog();
}

void CMotifyMachineInfoDlg::OnInitDialog() {
  MachineInfoEntry shown;
  // When the store no longer holds the machine, the fields keep their initial state.
  if (!m_edit.Load(shown)) return;
  // Load sets the change kind, so it has to run before this test.
  const bool typedMac = m_edit.ChangeKind() == CMachineInfoEdit::kChangeTypedMac;
  m_address->setEnabled(!typedMac);
  m_mac->setReadOnly(!typedMac);
  m_name->setText(QString::fromStdU16String(shown.name));
  m_address->SetText(shown.address);
  m_bound->SetText(shown.bound);
  m_mac->setText(QString::fromStdU16String(shown.mac));
  m_mark->setText(QString::fromStdU16String(shown.mark));
}

void CMotifyMachineInfoDlg::OnOK() {
  MachineInfoEntry entry;
  entry.mark = m_mark->text().toStdU16String();
  entry.name = m_name->text().toStdU16String();
  entry.address = m_address->Text();
  entry.bound = m_bound->Text();
  entry.mac = m_mac->text().toStdU16String();
  if (const uint32_t box = m_edit.Apply(m_context.m_link, entry)) {
    ShowStringBox(this, box);
    return;
  }
  // The qualified call matters: this class's accept() calls OnOK, so a plain accept() would
  // recurse without end.
  QDialog::accept();
}

// Apply moves the edit's address along with the record, so this also finds a machine that has just
// changed its address.
CMachineItem* CMotifyMachineInfoDlg::Record() const { return m_context.m_store.FindMachineByIp(m_edit.Address()); }
