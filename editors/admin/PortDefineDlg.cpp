/*
 * Edits four proxy ports and two sets of ports, which reach the shared port object at different
 * times. The add and delete buttons change a set and its list together and at once, so Cancel does
 * not undo them. The proxy ports stay in their text boxes until Save has checked them and the
 * question is answered Yes. OK and the close box both go through Save, and a false result from it
 * keeps the window open.
 */
#include "editors/admin/PortDefineDlg.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

#include "common/PortDefine.h"
#include "common/TextHelpers.h"
#include "console/controls/DlgKit.h"
#include "console/controls/MessageBox.h"
#include "console/session/ConsoleContext.h"
#include "editors/admin/AdminKit.h"
#include "editors/admin/core/SettingsRules.h"
#include "editors/values/ValueDlgs.h"
#include "res/ids/AdminIds.h"
#include "res/ids/SharedIds.h"

namespace {

void Fill(QListWidget* list, const CIntManager& set) {
  std::vector<int32_t> ports;
  set.GetAll(ports);
  for (int32_t port : ports) list->addItem(QString::number(port));
}

}  // namespace

CPortDefineDlg::CPortDefineDlg(const ConsoleContext& context)
    : QDialog(context.m_parent),
      m_ports(context.m_admin.ports),
      m_http(new QLineEdit(QString::number(m_ports.m_nHttpProxyPort), this)),
      m_ftp(new QLineEdit(QString::number(m_ports.m_nFtpProxyPort), this)),
      m_smtp(new QLineEdit(QString::number(m_ports.m_nSmtpProxyPort), this)),
      m_pop3(new QLineEdit(QString::number(m_ports.m_nPop3ProxyPort), this)),
      m_tcp(new QListWidget(this)),
      m_udp(new QListWidget(this)) {
  SetControlId(this, ids::IDD_PORT_DEFINE);
  setWindowTitle(Str(ids::IDS_ADMIN_PORTS_CAPTION));
  const FormRow proxies[] = {
      {ids::IDS_ADMIN_PORT_HTTP, ids::IDC_PORT_HTTP, m_http},
      {ids::IDS_ADMIN_PORT_FTP, ids::IDC_PORT_FTP, m_ftp},
      {ids::IDS_ADMIN_PORT_SMTP, ids::IDC_PORT_SMTP, m_smtp},
      {ids::IDS_ADMIN_PORT_POP3, ids::IDC_PORT_POP3, m_pop3},
  };
  auto* sets = new QGridLayout;
  // Ties one list and its buttons to the set it shows, so a single loop builds both groups and the
  // same two handlers serve TCP and UDP.
  struct PortSet {
    uint32_t title;
    int listId, addId, deleteId;
    QListWidget* list;
    CIntManager* set;
  };
  const PortSet portSets[] = {
      {ids::IDS_ADMIN_PORT_TCP, ids::IDC_PORT_TCP_LIST, ids::IDC_PORT_TCP_ADD, ids::IDC_PORT_TCP_DELETE, m_tcp,
       &m_ports.m_BTTCP},
      {ids::IDS_ADMIN_PORT_UDP, ids::IDC_PORT_UDP_LIST, ids::IDC_PORT_UDP_ADD, ids::IDC_PORT_UDP_DELETE, m_udp,
       &m_ports.m_BTUDP},
  };
  int column = 0;
  for (const PortSet& portSet : portSets) {
    SetControlId(portSet.list, portSet.listId);
    // Lines are ordered as text, not as numbers: 10080 comes before 80.
    portSet.list->setSortingEnabled(true);
    Fill(portSet.list, *portSet.set);
    auto* group = MakeControl<QGroupBox>(this, 0, portSet.title);
    auto* inner = new QGridLayout(group);
    inner->addWidget(portSet.list, 0, 0, 1, 2);
    auto* add = MakeControl<QPushButton>(group, portSet.addId, ids::IDS_ADMIN_ADD);
    auto* remove = MakeControl<QPushButton>(group, portSet.deleteId, ids::IDS_ADMIN_DELETE);
    add->setAutoDefault(false);
    remove->setAutoDefault(false);
    inner->addWidget(add, 1, 0);
    inner->addWidget(remove, 1, 1);
    // portSet is captured by copy because the array and the loop variable are gone when the button
    // is clicked. The pointers in the copy stay good: the list belongs to the dialog, and the set
    // is part of m_ports.
    connect(add, &QPushButton::clicked, this, [this, portSet] { OnAddPort(*portSet.set, portSet.list); });
    connect(remove, &QPushButton::clicked, this, [this, portSet] { OnDeletePort(*portSet.set, portSet.list); });
    sets->addWidget(group, 0, column++);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(MakeForm(this, proxies));
  layout->addLayout(sets);
  layout->addWidget(
      MakeOkCancel<CPortDefineDlg>(this, ids::IDS_ADMIN_OK, ids::IDS_ADMIN_CANCEL, &CPortDefineDlg::OnOK));
}

void CPortDefineDlg::OnAddPort(CIntManager& set, QListWidget* list) {
  CAddNoBlockPortDlg port(this);
  // A port already in the set is ignored without a message, so the set and the list keep one entry
  // each for it.
  if (port.exec() != QDialog::Accepted || set.Contains(port.m_nPort)) return;
  set.Add(port.m_nPort);
  list->addItem(QString::number(port.m_nPort));
}

void CPortDefineDlg::OnDeletePort(CIntManager& set, QListWidget* list) {
  QListWidgetItem* line = list->currentItem();
  // The current line need not be selected, so both are checked; without a selected line the button
  // does nothing.
  if (list->count() == 0 || !line || !line->isSelected()) return;
  if (ShowMessageBox(this, StrWith(ids::IDS_DELETE_QUESTION, line->text()), BoxButtons::YesNo) != QMessageBox::Yes)
    return;
  // The port is read back from the line's text, so the set has to be changed before the line is
  // deleted. Deleting the item also removes it from the list widget.
  set.Remove(LeadingNumber(line->text().toStdU16String()));
  delete line;
}

bool CPortDefineDlg::Save() {
  const ProxyPortEntry entry{m_http->text().toStdU16String(), m_ftp->text().toStdU16String(),
                             m_smtp->text().toStdU16String(), m_pop3->text().toStdU16String()};
  // The result is 0 for good ports, otherwise the string id of the message. Checking comes before
  // the question, so a wrong port is reported without asking about sending, and m_ports is still
  // unchanged when either step returns false.
  if (const uint32_t box = CheckProxyPorts(entry)) {
    ShowStringBox(this, box);
    return false;
  }
  if (!AskSendSettings(this)) return false;
  SaveProxyPorts(entry, m_ports);
  return true;
}

void CPortDefineDlg::OnOK() {
  if (Save()) accept();
}

void CPortDefineDlg::closeEvent(QCloseEvent* event) {
  // The close box saves and sends like OK, after the same question; No keeps the dialog open.
  if (!Save()) {
    event->ignore();
    return;
  }
  // The base class handler is not called, because it would end the dialog as rejected. Calling
  // accept() gives the caller the same result as the OK button.
  event->accept();
  accept();
}
