/*
 * Loads the server's network settings into the controls and writes them back by two routes. The
 * subnet switch and the subnet list work directly on the shared settings object, so Cancel does
 * not take those changes back. The remaining controls are only read in OnOK, which gathers them
 * into one entry, checks it, asks the question and then stores it. The gateway test works on the
 * addresses now in the boxes and stores nothing. Switch handlers follow user clicks only, so the
 * constructor calls them itself after it has set the check boxes.
 */
#include "editors/admin/BaseNetWordSetsDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>
#include <vector>

#include "common/AnsiCodec.h"
#include "common/SettingsMgr.h"
#include "console/controls/DlgKit.h"
#include "console/controls/IpAddressEdit.h"
#include "console/controls/MessageBox.h"
#include "console/session/ConsoleContext.h"
#include "console/session/core/ArpLookup.h"
#include "editors/admin/AdminKit.h"
#include "editors/admin/core/SettingsRules.h"
#include "editors/values/ValueDlgs.h"
#include "res/ids/AdminIds.h"

namespace {

QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

// The first line that begins with text, or none.
void SelectLineStarting(QComboBox* combo, const std::u16string& text) {
  // A combo box selects its first line by itself when it is filled. Clearing that first means a
  // text without a match leaves no line selected, and the current text is then empty. An empty
  // text matches the first line.
  combo->setCurrentIndex(-1);
  for (int i = 0; i < combo->count(); ++i) {
    if (combo->itemText(i).startsWith(Q(text))) {
      combo->setCurrentIndex(i);
      return;
    }
  }
}

// A blank address box is no address.
std::optional<std::u16string> Given(const CIpAddressEdit* box) {
  if (box->IsBlank()) return std::nullopt;
  return box->Text();
}

QPushButton* Button(QWidget* parent, int id, uint32_t text) {
  auto* button = MakeControl<QPushButton>(parent, id, text);
  // Push buttons in a QDialog are auto-default, so without this Enter in a text box could press
  // this button.
  button->setAutoDefault(false);
  return button;
}

}  // namespace

CBaseNetWordSetsDlg::CBaseNetWordSetsDlg(const ConsoleContext& context)
    : QDialog(context.m_parent),
      m_settings(context.m_admin.settings),
      m_workMode(new QComboBox(this)),
      m_networkMode(new QComboBox(this)),
      m_capture(new QComboBox(this)),
      m_communication(new QComboBox(this)),
      m_mirror(MakeControl<QCheckBox>(this, ids::IDC_NET_MIRROR, ids::IDS_ADMIN_NET_MIRROR)),
      m_gateway(new CIpAddressEdit(this)),
      m_innerGateway(new CIpAddressEdit(this)),
      m_mask(new CIpAddressEdit(this)),
      m_subnetSwitch(MakeControl<QCheckBox>(this, ids::IDC_NET_SUBNET_SWITCH, ids::IDS_ADMIN_NET_SUBNET_SWITCH)),
      m_subnets(new QListWidget(this)),
      m_proxySwitch(MakeControl<QCheckBox>(this, ids::IDC_NET_PROXY_SWITCH, ids::IDS_ADMIN_NET_PROXY_SWITCH)),
      m_proxyAddress(new CIpAddressEdit(this)),
      m_proxyPort(new QLineEdit(this)) {
  SetControlId(this, ids::IDD_NETWORK_SETTINGS);
  setWindowTitle(Str(ids::IDS_ADMIN_NETWORK_CAPTION));
  SetControlId(m_subnets, ids::IDC_NET_SUBNET_LIST);
  // The list orders its lines as text, also those added later, so a line's position says nothing
  // about its place in m_SubNets. Code that needs the entry has to go by the line's text.
  m_subnets->setSortingEnabled(true);

  auto* test = Button(this, ids::IDC_NET_TEST, ids::IDS_ADMIN_NET_TEST);
  auto* proxy = new QHBoxLayout;
  proxy->setContentsMargins(0, 0, 0, 0);
  auto* proxyRow = new QWidget(this);
  proxyRow->setLayout(proxy);
  proxy->addWidget(m_proxyAddress, 1);
  proxy->addWidget(m_proxyPort);
  SetControlId(m_proxyAddress, ids::IDC_NET_PROXY_ADDRESS);
  SetControlId(m_proxyPort, ids::IDC_NET_PROXY_PORT);
  const FormRow rows[] = {
      {ids::IDS_ADMIN_NET_WORK_MODE, ids::IDC_NET_WORK_MODE, m_workMode},
      {ids::IDS_ADMIN_NET_NETWORK_MODE, ids::IDC_NET_NETWORK_MODE, m_networkMode},
      {ids::IDS_ADMIN_NET_CAPTURE, ids::IDC_NET_CAPTURE_ADAPTER, m_capture},
      {ids::IDS_ADMIN_NET_COMMUNICATION, ids::IDC_NET_COMMUNICATION_ADAPTER, m_communication},
      {{}, 0, m_mirror},
      {ids::IDS_ADMIN_NET_GATEWAY, ids::IDC_NET_GATEWAY, m_gateway},
      {ids::IDS_ADMIN_NET_INNER_GATEWAY, ids::IDC_NET_INNER_GATEWAY, m_innerGateway, test},
      {ids::IDS_ADMIN_NET_MASK, ids::IDC_NET_MASK, m_mask},
      {},
      {m_proxySwitch, 0, nullptr},
      {ids::IDS_ADMIN_NET_PROXY, 0, proxyRow},
  };
  auto* subnetButtons = new QHBoxLayout;
  auto* addSubnet = Button(this, ids::IDC_NET_SUBNET_ADD, ids::IDS_ADMIN_NET_SUBNET_ADD);
  auto* deleteSubnet = Button(this, ids::IDC_NET_SUBNET_DELETE, ids::IDS_ADMIN_NET_SUBNET_DELETE);
  subnetButtons->addWidget(addSubnet);
  subnetButtons->addWidget(deleteSubnet);
  auto* subnets = new QVBoxLayout;
  subnets->addWidget(m_subnetSwitch);
  subnets->addWidget(m_subnets, 1);
  subnets->addLayout(subnetButtons);

  auto* body = new QHBoxLayout;
  body->addLayout(MakeForm(this, rows), 3);
  body->addLayout(subnets, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body);
  layout->addWidget(
      MakeOkCancel<CBaseNetWordSetsDlg>(this, ids::IDS_ADMIN_SAVE, ids::IDS_ADMIN_CANCEL, &CBaseNetWordSetsDlg::OnOK));

  // clicked is emitted for the user's clicks and not for setChecked, so loading the values below
  // does not run these handlers.
  connect(m_subnetSwitch, &QCheckBox::clicked, this, &CBaseNetWordSetsDlg::OnSubnetSwitch);
  connect(m_proxySwitch, &QCheckBox::clicked, this, &CBaseNetWordSetsDlg::OnProxySwitch);
  connect(addSubnet, &QPushButton::clicked, this, &CBaseNetWordSetsDlg::OnAddSubnet);
  connect(deleteSubnet, &QPushButton::clicked, this, &CBaseNetWordSetsDlg::OnDeleteSubnet);
  connect(test, &QPushButton::clicked, this, &CBaseNetWordSetsDlg::OnTest);

  const CSettingsMgr::Network& network = m_settings.m_Network;
  for (const std::string& adapter : m_settings.m_AdapterList) {
    m_capture->addItem(Q(FromAnsi(adapter)));
    m_communication->addItem(Q(FromAnsi(adapter)));
  }
  // The stored value is compared with the beginning of each adapter line, so both combo boxes must
  // be filled before this.
  SelectLineStarting(m_capture, network.strCapIP);
  SelectLineStarting(m_communication, network.strComIP);
  m_gateway->SetText(network.strGateIP);
  m_innerGateway->SetText(network.strInGateIP);
  m_mask->SetText(network.strAllNetMask);
  m_mirror->setChecked(network.bMirror == 1);
  m_subnetSwitch->setChecked(network.bNeedSubNetCap == 1);
  // Sets the list and its buttons to match the box, and also writes the flag back as 0 or 1. A
  // stored 2, for example, shows as off and becomes 0 as soon as the dialog is made.
  OnSubnetSwitch();
  m_proxyAddress->SetText(network.strProxyIP);
  m_proxyPort->setText(QString::number(network.nProxyPort));
  m_proxySwitch->setChecked(network.bHaveProxy != 0);
  OnProxySwitch();
  std::vector<std::string> entries;
  m_settings.m_SubNets.GetAll(entries);
  for (const std::string& entry : entries) m_subnets->addItem(Q(FromAnsi(entry)));
  // Lines are added in table order, because the index looked up for the stored mode is used
  // directly as the combo box index. Sorting or skipping lines here would select the wrong mode.
  for (const ModeLine& line : kWorkModeLines) m_workMode->addItem(Q(ModeLineText(line)));
  m_workMode->setCurrentIndex(WorkModeLineIndex(network.nWorkMode));
  for (const ModeLine& line : kNetworkModeLines) m_networkMode->addItem(Q(ModeLineText(line)));
  m_networkMode->setCurrentIndex(NetworkModeLineIndex(network.bNetWorkMode));
}

void CBaseNetWordSetsDlg::OnSubnetSwitch() {
  const bool on = m_subnetSwitch->isChecked();
  m_settings.m_Network.bNeedSubNetCap = on ? 1 : 0;
  m_subnets->setEnabled(on);
  // The two buttons are not kept as members but found by their control ids, so they must exist
  // before the first call, which comes from the constructor.
  FindById<QWidget>(this, ids::IDC_NET_SUBNET_ADD)->setEnabled(on);
  FindById<QWidget>(this, ids::IDC_NET_SUBNET_DELETE)->setEnabled(on);
}

void CBaseNetWordSetsDlg::OnProxySwitch() {
  const bool on = m_proxySwitch->isChecked();
  // Only the boxes change here. Unlike the subnet switch, this one reaches the settings through
  // OnOK.
  m_proxyAddress->setEnabled(on);
  m_proxyPort->setEnabled(on);
}

void CBaseNetWordSetsDlg::OnAddSubnet() {
  CAddSubNetDlg subnet(this);
  if (subnet.exec() != QDialog::Accepted) return;
  const std::string entry = ToAnsi(subnet.m_strSubnet + u":" + subnet.m_strMask);
  // A subnet already in the set is dropped without a message, which keeps one line per entry.
  if (m_settings.m_SubNets.Contains(entry)) return;
  m_settings.m_SubNets.Add(entry);
  m_subnets->addItem(Q(FromAnsi(entry)));
}

void CBaseNetWordSetsDlg::OnDeleteSubnet() {
  QListWidgetItem* line = m_subnets->currentItem();
  // A list can have a current line that is not selected, so both are checked before anything is
  // deleted.
  if (m_subnets->count() == 0 || !line || !line->isSelected()) {
    ShowStringBox(this, ids::IDS_ADMIN_NO_SUBNET_SELECTED);
    return;
  }
  if (ShowMessageBox(this, StrWith(ids::IDS_ADMIN_DELETE_SUBNET_QUESTION, line->text()), BoxButtons::YesNo) !=
      QMessageBox::Yes)
    return;
  // The line's text is the key, so the set is changed while the line still exists. Deleting the
  // item then takes it out of the list widget as well.
  m_settings.m_SubNets.Remove(ToAnsi(line->text().toStdU16String()));
  delete line;
}

void CBaseNetWordSetsDlg::OnTest() {
  std::u16string macs;
  // A result of 0 means that macs holds the text to show; another value is the string id of the
  // message to show instead.
  const uint32_t box = TestGateways(m_gateway->Address(), m_innerGateway->Address(), GetMacByArp, macs);
  if (box != 0) {
    ShowStringBox(this, box);
    return;
  }
  ShowMessageBox(this, BoxRequest{Q(macs), QString(), BoxButtons::Ok, QMessageBox::Information});
}

void CBaseNetWordSetsDlg::OnOK() {
  // The controls are read once, before the check and the question, so the values that were checked
  // are the ones stored. Blank gateways and a blank mask become empty optionals, while the proxy
  // address is passed as text even when the proxy is switched off.
  const NetworkEntry entry{m_proxyPort->text().toStdU16String(),
                           m_capture->currentText().toStdU16String(),
                           m_communication->currentText().toStdU16String(),
                           Given(m_gateway),
                           Given(m_innerGateway),
                           Given(m_mask),
                           m_mirror->isChecked(),
                           m_proxySwitch->isChecked(),
                           m_proxyAddress->Text(),
                           m_workMode->currentText().toStdU16String(),
                           m_networkMode->currentText().toStdU16String()};
  if (const uint32_t box = CheckNetwork(entry)) {
    ShowStringBox(this, box);
    return;
  }
  // Asked only after the check has passed. No returns to the open dialog with the typed values
  // intact.
  if (!AskSendSettings(this)) return;
  SaveNetwork(entry, m_settings.m_Network);
  accept();
}
