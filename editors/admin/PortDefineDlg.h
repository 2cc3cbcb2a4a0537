// The port definitions ("端口定义"): the four proxy ports of the server and the TCP and UDP ports of P2P
// software. Ports are added to and deleted from their sets at once; the proxy ports are stored when the save
// question is answered Yes, after OK or the window's close box, and the dialog then ends with OK (send). Cancel
// closes without reading the proxy ports.
#pragma once

#include <QDialog>

class CIntManager;
class CPortDefine;
struct ConsoleContext;
class QLineEdit;
class QListWidget;

class CPortDefineDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CPortDefineDlg(const ConsoleContext& context);

  void OnOK();
  void OnAddPort(CIntManager& set, QListWidget* list);
  void OnDeletePort(CIntManager& set, QListWidget* list);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // The checks, the question and the store; true when the dialog may end with OK.
  bool Save();

  CPortDefine& m_ports;
  QLineEdit* m_http;
  QLineEdit* m_ftp;
  QLineEdit* m_smtp;
  QLineEdit* m_pop3;
  QListWidget* m_tcp;
  QListWidget* m_udp;
};
