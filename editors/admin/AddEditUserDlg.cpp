/*
 * Shows one form for two jobs, adding a user and editing one. Two constructors fix the mode and
 * the id and delegate to a third, which builds the controls and then fills them by mode. The
 * dialog checks no field itself: OnOK gathers them into a UserEntry and hands it to AddUser or
 * EditUser, whose result decides whether the dialog accepts, stays open with a message or gives
 * up.
 */
#include "editors/admin/AddEditUserDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "common/AnsiCodec.h"
#include "common/UserManager.h"
#include "console/controls/DlgKit.h"
#include "console/controls/MessageBox.h"
#include "editors/admin/core/UserRules.h"
#include "res/ids/AdminIds.h"

namespace {

QLineEdit* PasswordEdit(QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setEchoMode(QLineEdit::Password);
  return edit;
}

}  // namespace

// The id is drawn before the dialog opens, so the read-only field can show it and OnOK adds the
// user under that same number.
CAddEditUserDlg::CAddEditUserDlg(QWidget* parent, CSettingsMgr& settings, CUserManager& users)
    : CAddEditUserDlg(parent, settings, users, Mode::kAdd, users.NewUserId()) {}

CAddEditUserDlg::CAddEditUserDlg(QWidget* parent, CSettingsMgr& settings, CUserManager& users, int32_t id)
    : CAddEditUserDlg(parent, settings, users, Mode::kEdit, id) {}

CAddEditUserDlg::CAddEditUserDlg(QWidget* parent, CSettingsMgr& settings, CUserManager& users, Mode mode, int32_t id)
    : QDialog(parent),
      m_users(users),
      m_mode(mode),
      m_id(id),
      m_idEdit(new QLineEdit(QString::number(id), this)),
      m_name(new QLineEdit(this)),
      m_readLog(MakeControl<QCheckBox>(this, ids::IDC_USER_READ_LOG, ids::IDS_ADMIN_USER_READ_LOG)),
      m_setRule(MakeControl<QCheckBox>(this, ids::IDC_USER_SET_RULE, ids::IDS_ADMIN_USER_SET_RULE)),
      m_group(new QComboBox(this)),
      m_oldPassword(PasswordEdit(this)),
      m_password(PasswordEdit(this)),
      m_confirmation(PasswordEdit(this)) {
  SetControlId(this, ids::IDD_ADD_EDIT_USER);
  const FormRow rows[] = {
      {ids::IDS_ADMIN_USER_ID_LABEL, ids::IDC_USER_ID, m_idEdit},
      {ids::IDS_ADMIN_USER_NAME_LABEL, ids::IDC_USER_NAME, m_name},
      {{}, 0, m_readLog},
      {{}, 0, m_setRule},
      {ids::IDS_ADMIN_USER_GROUP_LABEL, ids::IDC_USER_GROUP, m_group},
      {ids::IDS_ADMIN_USER_OLD_PASSWORD, ids::IDC_USER_OLD_PASSWORD, m_oldPassword},
      {ids::IDS_ADMIN_USER_NEW_PASSWORD, ids::IDC_USER_NEW_PASSWORD, m_password},
      {ids::IDS_ADMIN_USER_CONFIRMATION, ids::IDC_USER_CONFIRMATION, m_confirmation},
  };
  // The log-type editor is not offered: the mask is carried as it came.
  auto* logTypes = MakeControl<QPushButton>(this, ids::IDC_USER_LOG_TYPES, ids::IDS_ADMIN_USER_LOG_TYPES);
  logTypes->hide();
  auto* buttons = new QDialogButtonBox(this);
  auto* ok = buttons->addButton(Str(ids::IDS_ADMIN_OK), QDialogButtonBox::AcceptRole);
  auto* cancel = buttons->addButton(Str(ids::IDS_ADMIN_CANCEL), QDialogButtonBox::RejectRole);
  SetControlId(ok, ids::IDC_USER_OK);
  SetControlId(cancel, ids::IDC_USER_CANCEL);
  ok->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &CAddEditUserDlg::OnOK);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(MakeForm(this, rows));
  layout->addWidget(logTypes);
  layout->addWidget(buttons);
  // Ties the window to the layout's size, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // Kept after filling the combo box, because edit mode looks the user's group up in the same
  // lines; the index it gets must match the box's order.
  const std::vector<std::u16string> lines = UserGroupLines(settings);
  for (const std::u16string& line : lines) m_group->addItem(QString::fromStdU16String(line));
  m_idEdit->setReadOnly(true);
  m_idEdit->setEnabled(false);

  if (m_mode == Mode::kAdd) {
    setWindowTitle(Str(ids::IDS_ADMIN_ADD_USER_TITLE));
    // A new user has no old password to give, so the field is off; both rights start out granted.
    m_oldPassword->setEnabled(false);
    m_readLog->setChecked(true);
    m_setRule->setChecked(true);
    m_group->setCurrentIndex(0);
  } else {
    setWindowTitle(Str(ids::IDS_ADMIN_EDIT_USER_TITLE));
    std::shared_ptr<CPurViewManager> user;
    // When the id is not found, the dialog still opens, with the name and rights left blank.
    if (m_users.FindById(m_id, user)) {
      m_readLog->setChecked(user->m_bReadLog != 0);
      m_setRule->setChecked(user->m_bSetRule != 0);
      m_logMask = user->m_nReadLogPurview;
      m_group->setCurrentIndex(UserGroupLineIndex(lines, user->m_nOPGid));
      m_name->setText(QString::fromStdU16String(FromAnsi(user->GetUserName())));
    }
    // The name cannot be edited here, but OnOK still reads it, as a disabled edit keeps its text.
    m_name->setEnabled(false);
  }
  // Comes after both branches, so that it overrides the rule right and group just loaded.
  if (m_id == kSuperAdministrator) {
    // The super administrator keeps the rule right over every group.
    m_setRule->setChecked(true);
    m_setRule->setEnabled(false);
    m_group->setCurrentIndex(0);
    m_group->setEnabled(false);
  }
}

void CAddEditUserDlg::OnOK() {
  const UserEntry entry{m_name->text().toStdU16String(),
                        m_oldPassword->text().toStdU16String(),
                        m_password->text().toStdU16String(),
                        m_confirmation->text().toStdU16String(),
                        m_readLog->isChecked(),
                        m_setRule->isChecked(),
                        m_group->currentText().toStdU16String()};
  const uint32_t box = m_mode == Mode::kAdd ? AddUser(m_users, m_id, m_logMask, entry) : EditUser(m_users, m_id, entry);
  // Tested before the general case, as this result leaves no user to correct: the dialog closes as
  // if cancelled. Any other nonzero value is the message to show, and the form stays open with its
  // entries kept.
  if (box == kUserNotListed) {
    reject();
  } else if (box != 0) {
    ShowStringBox(this, box);
  } else {
    accept();
  }
}
