// The login dialog: the console user name, the password and the server's IPv4 address. On OK it stores them
// and the password's digest in the console settings and saves them; it sends nothing itself. Shown modally at
// start-up and for every new login through the machine tree.
#pragma once

#include <QDialog>

class CConsoleSettings;
class CIpAddressEdit;
class QLineEdit;
class QTimerEvent;

class CLoginDlg : public QDialog {
  Q_OBJECT

 public:
  // settings must outlive the dialog.
  CLoginDlg(QWidget* parent, CConsoleSettings& settings);
  ~CLoginDlg() override;

  // The last user name and server from the settings, an empty password, and the caption timer started.
  void OnInitDialog();
  // The checks (boxes 178 and 405 keep the dialog open), then the settings stored and saved, and OK.
  void OnOK();
  void OnCancel();

  // The caption timer's id, 0 while none runs.
  int TimerId() const { return m_nTimerId; }

  // Enter and the OK button go through OnOK; Escape and closing the window through OnCancel.
  void accept() override { OnOK(); }
  void reject() override { OnCancel(); }

 protected:
  void timerEvent(QTimerEvent* event) override;

 private:
  void KillCaptionTimer();

  CConsoleSettings& m_settings;
  QLineEdit* m_user;
  QLineEdit* m_password;
  CIpAddressEdit* m_server;
  int m_nTimerId = 0;
};

// Shows the login dialog modally; true when it closed with OK.
bool RunLoginDialog(QWidget* parent, CConsoleSettings& settings);
