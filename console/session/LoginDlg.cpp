#include "console/session/LoginDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>

#include "console/controls/ControlId.h"
#include "console/controls/DlgParts.h"
#include "console/controls/IpAddressEdit.h"
#include "console/controls/MessageBox.h"
#include "console/session/ConsoleSettings.h"
#include "console/session/LoginCheck.h"
#include "res/ids/LoginIds.h"

CLoginDlg::CLoginDlg(QWidget* parent, CConsoleSettings& settings)
    : QDialog(parent),
      m_settings(settings),
      m_user(new QLineEdit(this)),
      m_password(new QLineEdit(this)),
      m_server(new CIpAddressEdit(this)) {
  SetControlId(this, ids::IDD_LOGIN);
  setWindowTitle(DlgText(ids::IDS_LOGIN_CAPTION));
  SetControlId(m_user, ids::IDC_LOGIN_USER);
  SetControlId(m_password, ids::IDC_LOGIN_PASSWORD);
  m_password->setEchoMode(QLineEdit::Password);
  SetControlId(m_server, ids::IDC_LOGIN_SERVER);

  auto* form = new QFormLayout;
  form->addRow(DlgText(ids::IDS_LOGIN_USER_LABEL), m_user);
  form->addRow(DlgText(ids::IDS_LOGIN_PASSWORD_LABEL), m_password);
  form->addRow(DlgText(ids::IDS_LOGIN_SERVER_LABEL), m_server);

  QDialogButtonBox* buttons = MakeOkCancel(this, ids::IDS_LOGIN_OK, ids::IDS_LOGIN_CANCEL, &CLoginDlg::OnOK);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  OnInitDialog();
}

CLoginDlg::~CLoginDlg() { KillCaptionTimer(); }

void CLoginDlg::OnInitDialog() {
  KillCaptionTimer();
  m_nTimerId = startTimer(ids::kLoginCaptionPeriodMs);
  m_server->SetText(m_settings.strServer);
  m_user->setText(QString::fromStdU16String(m_settings.strUserName));
  m_password->clear();
  m_user->setFocus();
}

void CLoginDlg::OnOK() {
  const LoginEntry entry{m_user->text().toStdU16String(), m_password->text().toStdU16String(), m_server->Text()};
  if (const uint32_t box = CheckLoginEntry(entry)) {
    ShowStringBox(this, box);
    return;
  }
  StoreLoginEntry(entry, m_settings);
  KillCaptionTimer();
  QDialog::accept();
}

void CLoginDlg::OnCancel() {
  KillCaptionTimer();
  QDialog::reject();
}

void CLoginDlg::timerEvent(QTimerEvent* event) {
  if (m_nTimerId != 0 && event->timerId() == m_nTimerId) {
    setWindowTitle(QString::fromStdU16String(LoginCaptionNow()));
    return;
  }
  QDialog::timerEvent(event);
}

void CLoginDlg::KillCaptionTimer() {
  if (m_nTimerId != 0) killTimer(m_nTimerId);
  m_nTimerId = 0;
}

bool RunLoginDialog(QWidget* parent, CConsoleSettings& settings) {
  CLoginDlg dialog(parent, settings);
  return dialog.exec() == QDialog::Accepted;
}
