// The network settings of the server ("基本网络参数设置"): kernel and environment mode, capture and
// communication adapters, gateways with an ARP test, net mask, monitored subnets and proxy. The subnet switch
// and the subnets change the settings at once; everything else is stored when the save question is answered
// Yes, and the dialog then ends with OK (send).
#pragma once

#include <QDialog>

class CIpAddressEdit;
class CSettingsMgr;
struct ConsoleContext;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;

class CBaseNetWordSetsDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CBaseNetWordSetsDlg(const ConsoleContext& context);

  void OnOK();
  void OnSubnetSwitch();
  void OnProxySwitch();
  void OnAddSubnet();
  void OnDeleteSubnet();
  void OnTest();

 private:
  CSettingsMgr& m_settings;
  QComboBox* m_workMode;
  QComboBox* m_networkMode;
  QComboBox* m_capture;
  QComboBox* m_communication;
  QCheckBox* m_mirror;
  CIpAddressEdit* m_gateway;
  CIpAddressEdit* m_innerGateway;
  CIpAddressEdit* m_mask;
  QCheckBox* m_subnetSwitch;
  QListWidget* m_subnets;
  QCheckBox* m_proxySwitch;
  CIpAddressEdit* m_proxyAddress;
  QLineEdit* m_proxyPort;
};
