/*
 * Copies the session's rights into read-only boxes once, when the dialog is made, so a later
 * change of the rights does not show in an open dialog.
 */
#include "editors/admin/PurViewLookDlg.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "common/PurViewManager.h"
#include "console/controls/DlgKit.h"
#include "console/session/ConsoleContext.h"
#include "editors/admin/core/UserRules.h"
#include "res/ids/AdminIds.h"

namespace {

QLineEdit* Shown(QWidget* parent, const std::u16string& text) {
  auto* edit = new QLineEdit(QString::fromStdU16String(text), parent);
  // Read-only rather than disabled, so the text can still be selected and copied.
  edit->setReadOnly(true);
  return edit;
}

}  // namespace

CPurViewLookDlg::CPurViewLookDlg(const ConsoleContext& context, const std::u16string& groupText)
    : QDialog(context.m_parent) {
  const CPurViewManager& rights = context.m_rights;
  SetControlId(this, ids::IDD_RIGHTS_VIEW);
  setWindowTitle(Str(ids::IDS_ADMIN_RIGHTS_CAPTION));
  const FormRow rows[] = {
      {ids::IDS_ADMIN_RIGHTS_GROUP, ids::IDC_RIGHTS_GROUP, Shown(this, groupText)},
      {ids::IDS_ADMIN_RIGHTS_READ_LOG, ids::IDC_RIGHTS_READ_LOG, Shown(this, RightMark(rights.m_bReadLog))},
      {ids::IDS_ADMIN_RIGHTS_SET_RULE, ids::IDC_RIGHTS_SET_RULE, Shown(this, RightMark(rights.m_bSetRule))},
  };
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(MakeForm(this, rows));
  layout->addWidget(MakeOkButton(this, ids::IDS_ADMIN_OK));
  // Ties the window to the size its layout asks for, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}
