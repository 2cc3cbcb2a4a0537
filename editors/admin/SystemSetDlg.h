// The general settings of the server ("系统设置"): log folder and retention, the disk-space warning, full
// control, the security check and the remote-management switch. The disk-warning switch and the log folder
// (picked on a drive of the server) change the settings at once; the rest is stored when the save question is
// answered Yes, and the dialog then ends with OK (send).
#pragma once

#include <QDialog>

class CSettingsMgr;
struct ConsoleContext;
class QCheckBox;
class QLineEdit;

class CSystemSetDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CSystemSetDlg(const ConsoleContext& context);

  void OnOK();
  void OnDiskSwitch();
  void OnChangeLogPath();

 private:
  CSettingsMgr& m_settings;
  QLineEdit* m_logPath;
  QLineEdit* m_logDays;
  QCheckBox* m_diskWarning;
  QLineEdit* m_diskLimit;
  QLineEdit* m_exportPath;
  QCheckBox* m_controlAll;
  QCheckBox* m_securityCheck;
  QCheckBox* m_forbidRemote;
};
