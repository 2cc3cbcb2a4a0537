#include "console/machines/FindMachineDlg.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "console/controls/DlgKit.h"
#include "console/controls/IpAddressEdit.h"
#include "console/controls/MessageBox.h"
#include "console/machines/core/MachineDlgChecks.h"
#include "res/ids/MachineDlgIds.h"
#include "res/ids/SharedIds.h"

namespace {

constexpr char16_t kZeroMac[] = u"00:00:00:00:00:00";

struct KindButton {
  int id;
  uint32_t textId;
  int kind;
};
constexpr std::array<KindButton, 4> kKindButtons = {{
    {ids::IDC_FIND_BY_ADDRESS, ids::IDS_FIND_BY_ADDRESS, kFindByAddress},
    {ids::IDC_FIND_BY_MAC, ids::IDS_FIND_BY_MAC, kFindByMac},
    {ids::IDC_FIND_BY_NAME, ids::IDS_BY_MACHINE_NAME, kFindByName},
    {ids::IDC_FIND_BY_MARK, ids::IDS_FIND_BY_MARK, kFindByMark},
}};

}  // namespace

CFindMachineDlg::CFindMachineDlg(QWidget* parent)
    : QDialog(parent),
      m_address(new CIpAddressEdit(this)),
      m_mac(new QLineEdit(this)),
      m_name(new QLineEdit(this)),
      m_mark(new QLineEdit(this)) {
  SetControlId(this, ids::IDD_MACHINE_FIND);
  setWindowTitle(Str(ids::IDS_FIND_CAPTION));
  for (size_t i = 0; i < kKindButtons.size(); ++i) {
    m_buttons[i] = MakeControl<QRadioButton>(this, kKindButtons[i].id, kKindButtons[i].textId);
    connect(m_buttons[i], &QRadioButton::toggled, this, [this, i] { OnKindButton(i); });
  }

  // Each kind's button stands as the label of its field.
  const FormRow rows[] = {
      {m_buttons[0], ids::IDC_FIND_ADDRESS, m_address},
      {m_buttons[1], ids::IDC_FIND_MAC, m_mac},
      {m_buttons[2], ids::IDC_FIND_NAME, m_name},
      {m_buttons[3], ids::IDC_FIND_MARK, m_mark},
  };
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(MakeForm(this, rows));
  layout->addWidget(MakeOkCancel(this, ids::IDS_MACHINE_OK, ids::IDS_MACHINE_CANCEL, &CFindMachineDlg::OnOK));
  OnInitDialog();
}

QWidget* CFindMachineDlg::Field(size_t index) const {
  const std::array<QWidget*, 4> fields = {m_address, m_mac, m_name, m_mark};
  return fields.at(index);
}

std::u16string CFindMachineDlg::FieldText(size_t index) const {
  if (index == 0) return m_address->Text();
  return static_cast<QLineEdit*>(Field(index))->text().toStdU16String();
}

void CFindMachineDlg::OnInitDialog() {
  m_buttons[0]->setChecked(true);
  m_mac->setText(QString::fromStdU16String(kZeroMac));
  for (size_t i = 0; i < m_buttons.size(); ++i) OnKindButton(i);
}

void CFindMachineDlg::OnKindButton(size_t index) {
  if (!m_buttons[index]->isChecked()) {
    Field(index)->setEnabled(false);
    return;
  }
  m_nKind = kKindButtons[index].kind;
  for (size_t i = 0; i < m_buttons.size(); ++i) Field(i)->setEnabled(i == index);
}

void CFindMachineDlg::OnOK() {
  size_t index = 0;
  while (index < kKindButtons.size() && kKindButtons[index].kind != m_nKind) ++index;
  if (index == kKindButtons.size()) return;
  const std::u16string text = FieldText(index);
  if (const uint32_t box = CheckFindEntry(m_nKind, text)) {
    ShowStringBox(this, box);
    if (m_nKind == kFindByMac) m_mac->setText(QString::fromStdU16String(kZeroMac));
    return;
  }
  m_strText = text;
  QDialog::accept();
}

bool RunFindMachineDlg(QWidget* parent, int& kind, std::u16string& text) {
  CFindMachineDlg dialog(parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  kind = dialog.Kind();
  text = dialog.Text();
  return true;
}
