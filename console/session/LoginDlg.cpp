/*
 * Runs the login form: the fields are filled from the settings, a timer rewrites the window title,
 * and OK and cancel each have one handler. The overridden accept() and reject() lead into these
 * handlers, which close the dialog through the QDialog versions. The timer id is shared by the
 * start, the tick and the stop, and the entry reaches the settings only after its check has
 * passed.
 */
#include "console/session/LoginDlg.h"

#include <QLineEdit>
#include <QTimerEvent>
#include <QVBoxLayout>

#include "console/controls/DlgKit.h"
#include "console/controls/IpAddressEdit.h"
#include "console/controls/MessageBox.h"
#include "console/session/ConsoleSettings.h"
#include "console/session/LoginCheck.h"
#include "res/ids/LoginIds.h"
#include "res/ids/SharedIds.h"

CLoginDlg::CLoginDlg(QWidget* parent, CConsoleSettings& settings)
    : QDialog(parent),
      m_settings(settings),
      m_user(new QLineEdit(this)),
      m_password(new QLineEdit(this)),
      m_server(new CIpAddressEdit(this)) {
  SetControlId(this, ids::IDD_LOGIN);
  setWindowTitle(Str(ids::IDS_LOGIN_CAPTION));
  m_password->setEchoMode(QLineEdit::Password);

  const FormRow rows[] = {
      {ids::IDS_LOGIN_USER_LABEL, ids::IDC_LOGIN_USER, m_user},
      {ids::IDS_LOGIN_PASSWORD_LABEL, ids::IDC_LOGIN_PASSWORD, m_password},
      {ids::IDS_LOGIN_SERVER_LABEL, ids::IDC_LOGIN_SERVER, m_server},
  };
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(MakeForm(this, rows));
  layout->addWidget(MakeOkCancel(this, ids::IDS_OK_TEXT, ids::IDS_CANCEL_TEXT, &CLoginDlg::OnOK));
  OnInitDialog();
}

CLoginDlg::~CLoginDlg() { KillCaptionTimer(); }

void CLoginDlg::OnInitDialog() {
  // Without this, a second call would overwrite the id of a running timer, which could then no
  // longer be stopped by it.
  KillCaptionTimer();
  m_nTimerId = startTimer(ids::kLoginCaptionPeriodMs);
  m_server->SetText(m_settings.strServer);
  m_user->setText(QString::fromStdU16String(m_settings.strUserName));
  m_password->clear();
  m_user->setFocus();
}

void CLoginDlg::OnOK() {
  const LoginEntry entry{m_user->text().toStdU16String(), m_password->text().toStdU16String(), m_server->Text()};
  // A non-zero result is both the refusal and the box to show; the return leaves the typed text
  // and the caption timer as they are.
  if (const uint32_t box = CheckLoginEntry(entry)) {
    ShowStringBox(this, box);
    return;
  }
  StoreLoginEntry(entry, m_settings);
  KillCaptionTimer();
  // The qualified call is needed: plain accept() is overridden to call OnOK and would recurse
  // without end.
  QDialog::accept();
}

void CLoginDlg::OnCancel() {
  KillCaptionTimer();
  QDialog::reject();
}

void CLoginDlg::timerEvent(QTimerEvent* event) {
  // Ticks of other timers fall through to the base class.
  if (m_nTimerId != 0 && event->timerId() == m_nTimerId) {
    setWindowTitle(QString::fromStdU16String(LoginCaptionNow()));
    return;
  }
  QDialog::timerEvent(event);
}

void CLoginDlg::KillCaptionTimer() {
  if (m_nTimerId != 0) killTimer(m_nTimerId);
  // The zero makes repeated calls harmless, as when OnOK stops the timer and the destructor calls
  // this again.
  m_nTimerId = 0;
}

bool RunLoginDialog(QWidget* parent, CConsoleSettings& settings) {
  CLoginDlg dialog(parent, settings);
  return dialog.exec() == QDialog::Accepted;
}
