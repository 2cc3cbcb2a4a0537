/*
 * Builds a three-level tree from the server settings and turns the chosen node into a drive root.
 * The settings are only read; the result stays in m_path, which is set just before the dialog
 * accepts. A choice that gives no root brings a message and keeps the dialog open.
 */
#include "editors/admin/SelectDirDlg.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <optional>

#include "common/SettingsMgr.h"
#include "console/controls/DlgKit.h"
#include "console/controls/MessageBox.h"
#include "console/session/ConsoleContext.h"
#include "editors/admin/core/SettingsRules.h"
#include "res/ids/AdminIds.h"

namespace {

QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

}  // namespace

CSelectDirDlg::CSelectDirDlg(const ConsoleContext& context)
    : CSelectDirDlg(context.m_parent, context.m_admin.settings) {}

CSelectDirDlg::CSelectDirDlg(QWidget* parent, const CSettingsMgr& settings)
    : QDialog(parent), m_tree(new QTreeWidget(this)) {
  SetControlId(this, ids::IDD_SELECT_DIR);
  setWindowTitle(Str(ids::IDS_ADMIN_SELECT_DIR_CAPTION));
  SetControlId(m_tree, ids::IDC_SELECT_DIR_TREE);
  m_tree->setHeaderHidden(true);
  m_tree->setRootIsDecorated(true);
  m_tree->setDragEnabled(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_tree, 1);
  layout->addWidget(MakeOkCancel<CSelectDirDlg>(this, ids::IDS_ADMIN_OK, ids::IDS_ADMIN_CANCEL, &CSelectDirDlg::OnOK));
  resize(520, 360);

  auto* root = new QTreeWidgetItem(m_tree, {Q(DrivePickerRootText(settings))});
  const QString exported = Q(settings.m_General.strExportLibPath);
  for (const CLogicDriverInfo& drive : settings.m_Drives.m_Drives) {
    auto* node = new QTreeWidgetItem(root, {Q(DriveNodeText(drive))});
    new QTreeWidgetItem(node, {Q(drive.m_sLogPath)});
    auto* library = new QTreeWidgetItem(node, {Q(drive.m_sLibPath)});
    // Opens the tree at the drive whose library folder is the stored export path. Case is ignored,
    // so "D:\Lib" matches "d:\lib". The test for an empty path keeps an unset export path from
    // matching a drive with an empty library path.
    if (!exported.isEmpty() && library->text(0).compare(exported, Qt::CaseInsensitive) == 0) {
      node->setExpanded(true);
      m_tree->setCurrentItem(library);
    }
  }
  root->setExpanded(true);
}

void CSelectDirDlg::OnOK() {
  const QTreeWidgetItem* chosen = m_tree->currentItem();
  // The top node has no parent and shows the server's text, not a path, so it is refused like no
  // choice at all. A drive node and the folders below it go through the same conversion.
  const std::optional<std::u16string> root =
      chosen && chosen->parent() ? DriveRootOfNode(chosen->text(0).toStdU16String()) : std::nullopt;
  if (!root) {
    ShowStringBox(this, ids::IDS_ADMIN_BAD_FOLDER);
    return;
  }
  m_path = *root;
  accept();
}
