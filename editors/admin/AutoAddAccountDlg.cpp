/*
 * Turns a start name and a count into two parallel lists, names and passwords, that stay in the
 * dialog for its caller. OnOK checks the entry, builds the names, then makes one password per
 * name, and accepts last, so a refused entry leaves both lists as they were. The check box decides
 * where the passwords come from and whether the fixed password can be typed.
 */
#include "editors/admin/AutoAddAccountDlg.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "console/controls/DlgKit.h"
#include "console/controls/MessageBox.h"
#include "res/ids/AdminIds.h"

CAutoAddAccountDlg::CAutoAddAccountDlg(QWidget* parent, std::unordered_set<std::string> inUse, PasswordDraw draw)
    : QDialog(parent),
      m_inUse(std::move(inUse)),
      m_draw(std::move(draw)),
      m_start(new QLineEdit(this)),
      m_count(new QLineEdit(QStringLiteral("100"), this)),
      m_drawPasswords(MakeControl<QCheckBox>(this, ids::IDC_BATCH_DRAW_PASSWORDS, ids::IDS_ADMIN_BATCH_DRAW)),
      m_password(new QLineEdit(this)) {
  SetControlId(this, ids::IDD_AUTO_ADD_ACCOUNT);
  setWindowTitle(Str(ids::IDS_ADMIN_BATCH_CAPTION));
  const FormRow rows[] = {
      {ids::IDS_ADMIN_BATCH_START, ids::IDC_BATCH_START, m_start},
      {ids::IDS_ADMIN_BATCH_COUNT_LABEL, ids::IDC_BATCH_COUNT, m_count},
      {{}, 0, m_drawPasswords},
      {ids::IDS_ADMIN_BATCH_PASSWORD, ids::IDC_BATCH_PASSWORD, m_password},
  };
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(MakeForm(this, rows));
  layout->addWidget(
      MakeOkCancel<CAutoAddAccountDlg>(this, ids::IDS_ADMIN_OK, ids::IDS_ADMIN_CANCEL, &CAutoAddAccountDlg::OnOK));
  layout->setSizeConstraint(QLayout::SetFixedSize);
  m_drawPasswords->setChecked(true);
  connect(m_drawPasswords, &QCheckBox::clicked, this, &CAutoAddAccountDlg::OnDrawSwitch);
  // setChecked emits no clicked signal, so the password box gets its first state from this direct
  // call.
  OnDrawSwitch();
}

void CAutoAddAccountDlg::OnDrawSwitch() { m_password->setEnabled(!m_drawPasswords->isChecked()); }

void CAutoAddAccountDlg::OnOK() {
  const std::u16string start = m_start->text().toStdU16String();
  int32_t count = 0;
  // The result is the string id of the complaint, 0 when the entry is good; count is used only
  // after that.
  if (const uint32_t box = CheckBatchEntry(start, m_count->text().toStdU16String(), count)) {
    ShowStringBox(this, box);
    return;
  }
  m_names = BatchAccountNames(start, count);
  if (m_drawPasswords->isChecked()) {
    m_passwords = DrawBatchPasswords(m_names.size(), m_inUse, m_draw);
  } else {
    // One copy per name keeps the lists parallel: three names get the same text three times.
    m_passwords.assign(m_names.size(), m_password->text().toStdU16String());
  }
  // No free number is left for a password: the batch adds nothing.
  m_names.resize(m_passwords.size());
  accept();
}
