/*
 * Shows the general settings and writes them back in two steps. The disk-warning switch and a
 * newly picked log folder go into the shared settings object at once and stay there after Cancel.
 * The day count, the disk limit and the other three switches are read only in OnOK, once the
 * question is answered Yes. OnDiskSwitch also runs from the constructor, after the check boxes are
 * set, to bring the limit box into line with its switch.
 */
#include "editors/admin/SystemSetDlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/SettingsMgr.h"
#include "console/controls/DlgKit.h"
#include "console/session/ConsoleContext.h"
#include "editors/admin/AdminKit.h"
#include "editors/admin/SelectDirDlg.h"
#include "editors/admin/core/SettingsRules.h"
#include "res/ids/AdminIds.h"

namespace {

QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

QLineEdit* ReadOnly(QWidget* parent, const std::u16string& text) {
  auto* edit = new QLineEdit(Q(text), parent);
  edit->setReadOnly(true);
  return edit;
}

}  // namespace

// Members are initialised in the order of their declaration, so m_settings must stay declared
// before the boxes whose initialisers read it. The export box shows LibPath while strExportLibPath
// is empty; that is for display only and fills in nothing in the settings.
CSystemSetDlg::CSystemSetDlg(const ConsoleContext& context)
    : QDialog(context.m_parent),
      m_settings(context.m_admin.settings),
      m_logPath(ReadOnly(this, m_settings.m_General.LogPath)),
      m_logDays(new QLineEdit(QString::number(m_settings.m_General.LogSaveData), this)),
      m_diskWarning(MakeControl<QCheckBox>(this, ids::IDC_SYS_DISK_WARNING, ids::IDS_ADMIN_SYS_DISK_WARNING)),
      m_diskLimit(new QLineEdit(QString::number(m_settings.m_General.DiskSpaceSize), this)),
      m_exportPath(ReadOnly(this, m_settings.m_General.strExportLibPath.empty()
                                      ? m_settings.m_General.LibPath
                                      : m_settings.m_General.strExportLibPath)),
      m_controlAll(MakeControl<QCheckBox>(this, ids::IDC_SYS_CONTROL_ALL, ids::IDS_ADMIN_SYS_CONTROL_ALL)),
      m_securityCheck(MakeControl<QCheckBox>(this, ids::IDC_SYS_SECURITY_CHECK, ids::IDS_ADMIN_SYS_SECURITY_CHECK)),
      m_forbidRemote(MakeControl<QCheckBox>(this, ids::IDC_SYS_FORBID_REMOTE, ids::IDS_ADMIN_SYS_FORBID_REMOTE)) {
  SetControlId(this, ids::IDD_SYSTEM_SETTINGS);
  setWindowTitle(Str(ids::IDS_ADMIN_SYSTEM_CAPTION));
  auto* change = MakeControl<QPushButton>(this, ids::IDC_SYS_CHANGE_LOG_PATH, ids::IDS_ADMIN_SYS_CHANGE);
  change->setAutoDefault(false);
  auto* disk = new QWidget(this);
  auto* diskRow = new QHBoxLayout(disk);
  diskRow->setContentsMargins(0, 0, 0, 0);
  diskRow->addWidget(m_diskLimit, 1);
  diskRow->addWidget(MakeControl<QLabel>(this, 0, ids::IDS_ADMIN_SYS_DISK_UNIT));
  SetControlId(m_diskLimit, ids::IDC_SYS_DISK_LIMIT);
  const FormRow rows[] = {
      {ids::IDS_ADMIN_SYS_LOG_PATH, ids::IDC_SYS_LOG_PATH, m_logPath, change},
      {ids::IDS_ADMIN_SYS_LOG_DAYS, ids::IDC_SYS_LOG_DAYS, m_logDays},
      {m_diskWarning, 0, disk},
      {ids::IDS_ADMIN_SYS_EXPORT_PATH, ids::IDC_SYS_EXPORT_PATH, m_exportPath},
      {},
      {{}, 0, m_controlAll},
      {{}, 0, m_securityCheck},
      {{}, 0, m_forbidRemote},
  };
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(MakeForm(this, rows));
  layout->addWidget(
      MakeOkCancel<CSystemSetDlg>(this, ids::IDS_ADMIN_SAVE, ids::IDS_ADMIN_CANCEL, &CSystemSetDlg::OnOK));
  // The height comes from the finished layout, so this has to follow the last widget added to it.
  resize(560, sizeHint().height());

  connect(m_diskWarning, &QCheckBox::clicked, this, &CSystemSetDlg::OnDiskSwitch);
  connect(change, &QPushButton::clicked, this, &CSystemSetDlg::OnChangeLogPath);
  const CSettingsMgr::General& general = m_settings.m_General;
  m_diskWarning->setChecked(general.DiskSpaceWarning == 1);
  m_controlAll->setChecked(general.bControlAll == 1);
  m_securityCheck->setChecked(general.bSecurityCheck == 1);
  m_forbidRemote->setChecked(general.bForbidenRomoteManager == 1);
  // setChecked does not emit clicked, hence the direct call. It also writes the flag back: a
  // stored value other than 1 shows as off and becomes 0.
  OnDiskSwitch();
}

void CSystemSetDlg::OnDiskSwitch() {
  const bool on = m_diskWarning->isChecked();
  m_settings.m_General.DiskSpaceWarning = on ? 1 : 0;
  // Disabling the box keeps its text, and OnOK still passes that text on when the warning is off.
  m_diskLimit->setEnabled(on);
}

void CSystemSetDlg::OnChangeLogPath() {
  CSelectDirDlg picker(this, m_settings);
  if (picker.exec() != QDialog::Accepted) return;
  // The picker returns the root of a drive, and the folder on it is derived from that. The box is
  // then filled from the stored value, so it shows exactly what the settings hold.
  m_settings.m_General.LogPath = LogFolderOnDrive(picker.m_path);
  m_logPath->setText(Q(m_settings.m_General.LogPath));
}

void CSystemSetDlg::OnOK() {
  // No leaves the dialog open with the typed values, and nothing more is stored.
  if (!AskSendSettings(this)) return;
  // The log folder and the disk-warning flag are not passed here, because their handlers have
  // already put them into m_General. The two numbers go in as typed text.
  SaveSystem({m_logDays->text().toStdU16String(), m_diskLimit->text().toStdU16String(), m_controlAll->isChecked(),
              m_securityCheck->isChecked(), m_forbidRemote->isChecked()},
             m_settings.m_General);
  accept();
}
