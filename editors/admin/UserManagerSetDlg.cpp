/*
 * Lists the console users and keeps one table row in step with each change to the shared user
 * store. Adding and editing run in CAddEditUserDlg, which stores the user itself; this dialog then
 * looks the record up by id and redraws its row. Deleting is done here, first in the store and
 * then in the table. Rows are tied to users by the id kept in the first cell, and m_nChange
 * becomes 1 once a change has gone through.
 */
#include "editors/admin/UserManagerSetDlg.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "common/AnsiCodec.h"
#include "common/UserManager.h"
#include "console/controls/DlgKit.h"
#include "console/controls/EditListCtrl.h"
#include "console/controls/MessageBox.h"
#include "console/session/ConsoleContext.h"
#include "editors/admin/AddEditUserDlg.h"
#include "editors/admin/AdminKit.h"
#include "editors/admin/core/UserRules.h"
#include "res/ids/AdminIds.h"
#include "res/ids/SharedIds.h"

namespace {

// These values index the table cells and must follow the order of kColumns. AppendRow also loops
// from kId to kRights, so the values must have no gaps.
enum Column { kId = 0, kName = 1, kGroup = 2, kRights = 3 };

constexpr ReportColumn kColumns[] = {
    {ids::IDS_ADMIN_USER_ID_HEADER, 80},
    {ids::IDS_ADMIN_USER_NAME_HEADER, 100},
    {ids::IDS_ADMIN_USER_GROUP_HEADER, 100},
    {ids::IDS_ADMIN_USER_RIGHTS_HEADER, 200},
};

QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

}  // namespace

CUserManagerSetDlg::CUserManagerSetDlg(const ConsoleContext& context)
    : QDialog(context.m_parent),
      m_settings(context.m_admin.settings),
      m_users(context.m_admin.users),
      m_list(MakeReportList(this, ids::IDC_USER_LIST, kColumns)) {
  SetControlId(this, ids::IDD_USER_MANAGER);
  setWindowTitle(Str(ids::IDS_ADMIN_USERS_CAPTION));
  auto* buttons = new QHBoxLayout;
  const std::pair<int, uint32_t> texts[] = {{ids::IDC_USER_ADD, ids::IDS_ADMIN_USER_ADD},
                                            {ids::IDC_USER_EDIT, ids::IDS_ADMIN_USER_EDIT},
                                            {ids::IDC_USER_DELETE, ids::IDS_ADMIN_USER_DELETE}};
  // Paired with texts by index: the button at position i calls the handler at position i, so both
  // arrays need the same order and length.
  void (CUserManagerSetDlg::*handlers[])() = {&CUserManagerSetDlg::OnAdd, &CUserManagerSetDlg::OnEdit,
                                              &CUserManagerSetDlg::OnDelete};
  for (size_t i = 0; i < std::size(texts); ++i) {
    auto* button = MakeControl<QPushButton>(this, texts[i].first, texts[i].second);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, handlers[i]);
    buttons->addWidget(button);
  }
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_list, 1);
  layout->addLayout(buttons);
  resize(640, 400);

  for (size_t i = 0; i < m_users.GetCount(); ++i) {
    // An index that yields no user is skipped, so the table can have fewer rows than the count.
    std::shared_ptr<CPurViewManager> user;
    if (m_users.GetAt(i, user)) AppendRow(user->m_nUserId);
  }
}

void CUserManagerSetDlg::AppendRow(int32_t id) {
  // Rows arrive unselected: Edit and Delete act on a row the administrator picked.
  const int row = m_list->rowCount();
  m_list->insertRow(row);
  // A new row has no items, and item() returns null for such a cell. ShowRow sets text through
  // item(), so each cell needs its item first.
  for (int column = kId; column <= kRights; ++column) m_list->setItem(row, column, new QTableWidgetItem);
  ShowRow(row, id);
}

void CUserManagerSetDlg::ShowRow(int row, int32_t id) {
  std::shared_ptr<CPurViewManager> user;
  // When the id is not in the store the row stays as it is, which for a newly appended one means
  // blank cells.
  if (!m_users.FindById(id, user)) return;
  m_list->item(row, kId)->setText(QString::number(id));
  // The id is also stored as a number, so SelectedUser reads it back without parsing the shown
  // text.
  m_list->item(row, kId)->setData(Qt::UserRole, id);
  m_list->item(row, kName)->setText(Q(FromAnsi(user->GetUserName())));
  m_list->item(row, kGroup)->setText(Q(UserGroupText(user->m_nOPGid)));
  m_list->item(row, kRights)->setText(Q(UserRightsText(*user)));
}

// Gives the row and user id to act on. Both outputs are written only when the result is true.
bool CUserManagerSetDlg::SelectedUser(int& row, int32_t& id) const {
  const QModelIndexList selected = m_list->selectionModel()->selectedRows();
  if (selected.isEmpty()) return false;
  // Selected rows need not come in table order, so the topmost is searched for: with rows 5 and 2
  // selected, row 2 is used.
  row = std::min_element(selected.begin(), selected.end(), [](const QModelIndex& a, const QModelIndex& b) {
          return a.row() < b.row();
        })->row();
  id = m_list->item(row, kId)->data(Qt::UserRole).toInt();
  return true;
}

void CUserManagerSetDlg::OnAdd() {
  CAddEditUserDlg dialog(this, m_settings, m_users);
  if (dialog.exec() != QDialog::Accepted) return;
  // The id was taken by the dialog, and the user is in the store once it has accepted, so the new
  // row can be filled from there.
  AppendRow(dialog.UserId());
  m_nChange = 1;
}

void CUserManagerSetDlg::OnEdit() {
  int row = 0;
  int32_t id = 0;
  if (!SelectedUser(row, id)) return;
  CAddEditUserDlg dialog(this, m_settings, m_users, id);
  if (dialog.exec() != QDialog::Accepted) return;
  // The id cannot change in the edit dialog, so the same row is redrawn in place.
  ShowRow(row, id);
  m_nChange = 1;
}

void CUserManagerSetDlg::OnDelete() {
  int row = 0;
  int32_t id = 0;
  if (!SelectedUser(row, id)) return;
  // This user is refused with a message before anything is touched, so m_nChange keeps its value.
  if (id == kSuperAdministrator) {
    ShowStringBox(this, ids::IDS_GROUP0_KEPT);
    return;
  }
  m_nChange = 1;
  m_users.RemoveById(id);
  // row was found before the removal and still fits, because removing the user from the store does
  // not touch the table.
  m_list->removeRow(row);
}
