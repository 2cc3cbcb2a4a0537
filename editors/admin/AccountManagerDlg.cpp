/*
 * Runs an editor whose table and exempt list are views of the accounts object, which holds the
 * real data. The editing handlers update the accounts and the affected rows side by side instead
 * of reloading, so a path that changes one must change the other. The table holds no real
 * password: its cells carry a fixed mask, and clicking a row or exporting looks the account up by
 * the name in that row. m_nChange gathers the edits into one flag for the caller; the constructor
 * clears it once the switch has been applied.
 */
#include "editors/admin/AccountManagerDlg.h"

#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "common/AccountManager.h"
#include "common/AnsiCodec.h"
#include "common/SettingsMgr.h"
#include "common/TextHelpers.h"
#include "console/controls/DlgKit.h"
#include "console/controls/EditListCtrl.h"
#include "console/controls/InterfaceFileDialog.h"
#include "console/controls/MessageBox.h"
#include "console/session/ConsoleContext.h"
#include "editors/admin/AdminKit.h"
#include "editors/admin/AutoAddAccountDlg.h"
#include "editors/admin/core/AccountRules.h"
#include "editors/values/ValueDlgs.h"
#include "res/ids/AdminIds.h"
#include "res/ids/SharedIds.h"

namespace {

// These values index kColumns and the table's cells alike, so the two must keep the same order.
enum Column { kNumber = 0, kName = 1, kPassword = 2, kRemark = 3 };

constexpr ReportColumn kColumns[] = {
    {ids::IDS_ADMIN_ACCOUNT_NUMBER_HEADER, 50},
    {ids::IDS_ADMIN_ACCOUNT_NAME_HEADER, 100},
    {ids::IDS_ADMIN_ACCOUNT_PASSWORD_HEADER, 100},
    {ids::IDS_ADMIN_ACCOUNT_REMARK_HEADER, 300},
};

QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }
std::u16string U(const QLineEdit* edit) { return edit->text().toStdU16String(); }

}  // namespace

CAccountManagerDlg::CAccountManagerDlg(const ConsoleContext& context)
    : QDialog(context.m_parent),
      m_settings(context.m_admin.settings),
      m_accounts(context.m_admin.accounts),
      m_switch(MakeControl<QCheckBox>(this, ids::IDC_ACCOUNT_SWITCH, ids::IDS_ADMIN_ACCOUNT_SWITCH)),
      m_list(MakeReportList(this, ids::IDC_ACCOUNT_LIST, kColumns)),
      m_exempt(new QListWidget(this)),
      m_name(new QLineEdit(this)),
      m_password(new QLineEdit(this)),
      m_remark(new QLineEdit(this)) {
  SetControlId(this, ids::IDD_ACCOUNT_MANAGER);
  setWindowTitle(Str(ids::IDS_ADMIN_ACCOUNT_CAPTION));
  SetControlId(m_exempt, ids::IDC_ACCOUNT_EXEMPT_LIST);
  m_exempt->setSortingEnabled(true);
  // Without clickable sections the header would not emit sectionClicked, and OnSort would not run.
  m_list->horizontalHeader()->setSectionsClickable(true);

  // Push buttons in a QDialog are auto-default unless told otherwise; switching that off keeps
  // Enter in an edit from pressing Add or Delete.
  auto button = [this](int id, uint32_t text, void (CAccountManagerDlg::*handler)()) {
    auto* made = MakeControl<QPushButton>(this, id, text);
    made->setAutoDefault(false);
    connect(made, &QPushButton::clicked, this, handler);
    return made;
  };
  const FormRow edits[] = {
      {ids::IDS_ADMIN_ACCOUNT_NAME_LABEL, ids::IDC_ACCOUNT_NAME, m_name},
      {ids::IDS_ADMIN_ACCOUNT_PASSWORD_LABEL, ids::IDC_ACCOUNT_PASSWORD, m_password},
      {ids::IDS_ADMIN_ACCOUNT_REMARK_LABEL, ids::IDC_ACCOUNT_REMARK, m_remark},
  };
  auto* accountButtons = new QHBoxLayout;
  accountButtons->addWidget(button(ids::IDC_ACCOUNT_ADD, ids::IDS_ADMIN_ADD, &CAccountManagerDlg::OnAdd));
  accountButtons->addWidget(button(ids::IDC_ACCOUNT_BATCH, ids::IDS_ADMIN_ACCOUNT_BATCH, &CAccountManagerDlg::OnBatch));
  accountButtons->addWidget(button(ids::IDC_ACCOUNT_DELETE, ids::IDS_ADMIN_DELETE, &CAccountManagerDlg::OnDelete));
  accountButtons->addWidget(
      button(ids::IDC_ACCOUNT_MODIFY, ids::IDS_ADMIN_ACCOUNT_MODIFY, &CAccountManagerDlg::OnModify));
  accountButtons->addWidget(
      button(ids::IDC_ACCOUNT_EXPORT, ids::IDS_ADMIN_ACCOUNT_EXPORT, &CAccountManagerDlg::OnExport));
  auto* left = new QVBoxLayout;
  left->addWidget(m_list, 1);
  left->addLayout(MakeForm(this, edits));
  left->addLayout(accountButtons);

  auto* exemptButtons = new QHBoxLayout;
  exemptButtons->addWidget(button(ids::IDC_ACCOUNT_EXEMPT_ADD, ids::IDS_ADMIN_ADD, &CAccountManagerDlg::OnAddExempt));
  exemptButtons->addWidget(
      button(ids::IDC_ACCOUNT_EXEMPT_DELETE, ids::IDS_ADMIN_DELETE, &CAccountManagerDlg::OnDeleteExempt));
  auto* right = new QVBoxLayout;
  right->addWidget(MakeControl<QLabel>(this, 0, ids::IDS_ADMIN_EXEMPT_LABEL));
  right->addWidget(m_exempt, 1);
  right->addLayout(exemptButtons);

  auto* body = new QHBoxLayout;
  body->addLayout(left, 3);
  body->addLayout(right, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_switch);
  layout->addLayout(body, 1);
  QDialogButtonBox* closing = MakeOkCancelBox(this, ids::IDS_ADMIN_OK, ids::IDS_ADMIN_CANCEL);
  connect(closing, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(closing);
  resize(900, 520);

  connect(m_switch, &QCheckBox::clicked, this, &CAccountManagerDlg::OnSwitch);
  connect(m_list, &QAbstractItemView::clicked, this, &CAccountManagerDlg::OnRowClicked);
  connect(m_list->horizontalHeader(), &QHeaderView::sectionClicked, this, &CAccountManagerDlg::OnSort);

  m_switch->setChecked(m_settings.m_General.bAccountManager != 0);
  // setChecked does not emit clicked, so the handler is called by hand to enable or disable the
  // controls. It looks the buttons up by id, so they must exist by now.
  OnSwitch();
  // OnSwitch has just raised the flag; clearing it here keeps merely opening the dialog from
  // counting as a change.
  m_nChange = 0;
  m_accounts.ForEach([this](uint64_t key, const std::u16string&, const std::u16string& remark) {
    std::u16string name;
    // ForEach hands out the key, not the name, so the name shown is the one rebuilt from the key.
    AccountKeyToName(key, name);
    AppendRow(name, remark);
  });
  std::vector<uint32_t> exempt;
  m_accounts.ExemptAddresses().GetAll(exempt);
  for (uint32_t address : exempt) m_exempt->addItem(Q(IpToWide(address)));
}

void CAccountManagerDlg::AppendRow(const std::u16string& name, const std::u16string& remark) {
  // Rows arrive unselected: a Delete right after the dialog opens must not take every account.
  const int row = m_list->rowCount();
  m_list->insertRow(row);
  auto* number = new QTableWidgetItem;
  number->setData(Qt::DisplayRole, row);
  m_list->setItem(row, kNumber, number);
  m_list->setItem(row, kName, new QTableWidgetItem(Q(name)));
  m_list->setItem(row, kPassword, new QTableWidgetItem(Str(ids::IDS_ADMIN_HIDDEN_PASSWORD)));
  m_list->setItem(row, kRemark, new QTableWidgetItem(Q(remark)));
}

std::u16string CAccountManagerDlg::RowName(int row) const {
  const QTableWidgetItem* cell = m_list->item(row, kName);
  return cell ? cell->text().toStdU16String() : std::u16string();
}

std::vector<int> CAccountManagerDlg::RowsOfName(std::u16string_view name) const {
  const uint64_t key = AccountNameToKey(name);
  std::vector<int> rows;
  // Bottom up, so that a caller may remove rows as it goes: with rows 7 and 2, removing 7 leaves 2
  // in place, while removing 2 first would turn 7 into 6.
  for (int row = m_list->rowCount() - 1; row >= 0; --row) {
    if (AccountNameToKey(RowName(row)) == key) rows.push_back(row);
  }
  return rows;
}

void CAccountManagerDlg::OnSwitch() {
  m_nChange = 1;
  const bool on = m_switch->isChecked();
  m_settings.m_General.bAccountManager = on ? 1 : 0;
  // The switch itself stays out of both lists; disabled, it could not be turned on again.
  for (QWidget* control : std::initializer_list<QWidget*>{m_list, m_name, m_password, m_remark, m_exempt})
    control->setEnabled(on);
  for (int id : {ids::IDC_ACCOUNT_ADD, ids::IDC_ACCOUNT_MODIFY, ids::IDC_ACCOUNT_DELETE, ids::IDC_ACCOUNT_BATCH,
                 ids::IDC_ACCOUNT_EXPORT, ids::IDC_ACCOUNT_EXEMPT_ADD, ids::IDC_ACCOUNT_EXEMPT_DELETE}) {
    FindById<QWidget>(this, id)->setEnabled(on);
  }
}

bool CAccountManagerDlg::IsNameUsable(const std::u16string& name) {
  if (name.empty()) return false;
  const uint32_t box = CheckAccountName(name);
  if (box != 0) ShowStringBox(this, box);
  return box == 0;
}

void CAccountManagerDlg::OnAdd() {
  if (m_accounts.GetCount() >= kMaxAccounts) {
    ShowStringBox(this, ids::IDS_ADMIN_ACCOUNT_LIMIT);
    return;
  }
  m_nChange = 1;
  const std::u16string name = U(m_name);
  if (!IsNameUsable(name)) return;
  // SetAccount also overwrites, as OnModify relies on, so an account already there must be stopped
  // here or it would lose its password and remark.
  if (m_accounts.Exists(name)) {
    ShowStringBox(this, ids::IDS_ADMIN_ACCOUNT_EXISTS);
    return;
  }
  const std::u16string remark = U(m_remark);
  AppendRow(name, remark);
  m_accounts.SetAccount(name, U(m_password), remark);
}

void CAccountManagerDlg::OnDelete() {
  std::vector<std::u16string> names;
  // Names are gathered before anything is removed, because each removed row shifts the ones below
  // it: with rows 2 and 5 selected, removing 2 makes 5 row 4.
  for (const QModelIndex& index : m_list->selectionModel()->selectedRows()) names.push_back(RowName(index.row()));
  for (const std::u16string& name : names) {
    m_nChange = 1;
    m_accounts.Remove(name);
    for (int row : RowsOfName(name)) m_list->removeRow(row);
  }
}

void CAccountManagerDlg::OnModify() {
  m_nChange = 1;
  const std::u16string name = U(m_name);
  // The name field picks the account, not the selected row. A name not in the accounts is passed
  // over without a message, and an account cannot be renamed this way.
  if (!IsNameUsable(name) || !m_accounts.Exists(name)) return;
  const std::u16string remark = U(m_remark);
  m_accounts.SetAccount(name, U(m_password), remark);
  // Only the remark needs redrawing, since the password cell shows the same mask whatever is
  // stored.
  for (int row : RowsOfName(name)) m_list->item(row, kRemark)->setText(Q(remark));
}

void CAccountManagerDlg::OnRowClicked() {
  const QModelIndexList selected = m_list->selectionModel()->selectedRows();
  if (selected.isEmpty()) return;
  // selectedRows promises no order, so the topmost row is searched for: with rows 6 and 3
  // selected, the edits show row 3.
  const int row = std::min_element(selected.begin(), selected.end(), [](const QModelIndex& a, const QModelIndex& b) {
                    return a.row() < b.row();
                  })->row();
  const std::u16string name = RowName(row);
  AccountEntry entry;
  FindAccount(m_accounts, name, entry);
  m_name->setText(Q(name));
  // The one place where a password is shown: the administrator hands accounts out.
  m_password->setText(Q(entry.password));
  m_remark->setText(Q(entry.remark));
}

void CAccountManagerDlg::OnSort(int column) {
  // The column clicked last turns its direction around; another one starts ascending. m_sortColumn
  // starts at -1, so the first click sorts ascending.
  m_ascending = column == m_sortColumn ? !m_ascending : true;
  m_sortColumn = column;
  SortReportRows(*m_list, column, m_ascending, kNumber);
}

void CAccountManagerDlg::OnExport() {
  const QString path =
      AskSavePath(this, Str(ids::IDS_ADMIN_EXPORT_FILE), Str(ids::IDS_ADMIN_EXPORT_FILTER), QStringLiteral("txt"));
  if (path.isEmpty()) return;
  std::vector<AccountExportRow> rows;
  for (int row = 0; row < m_list->rowCount(); ++row) {
    AccountExportRow exported{RowName(row), {}};
    AccountEntry entry;
    // A row whose account is not found is still written, with an empty password.
    if (FindAccount(m_accounts, exported.name, entry)) exported.password = entry.password;
    rows.push_back(std::move(exported));
  }
  if (!WriteAccountExport(QFile::encodeName(path).toStdString(), AccountExportBytes(rows)))
    ShowStringBox(this, ids::IDS_FILE_EXPORT_FAILED);
}

void CAccountManagerDlg::OnBatch() {
  CAutoAddAccountDlg batch(this, PasswordsInUse(m_accounts));
  if (batch.exec() != QDialog::Accepted) return;
  m_nChange = 1;
  for (size_t i = 0; i < batch.m_names.size(); ++i) {
    // Checked for every name, as the batch can cross the limit halfway: with two places left and
    // five new names, two are added, the box appears and the rest are dropped. Those already added
    // stay.
    if (m_accounts.GetCount() >= kMaxAccounts) {
      ShowStringBox(this, ids::IDS_ADMIN_ACCOUNT_LIMIT);
      return;
    }
    const std::u16string& name = batch.m_names[i];
    // A name already taken is skipped so that its password and remark survive; it uses up no
    // place.
    if (m_accounts.Exists(name)) continue;
    m_accounts.SetAccount(name, batch.m_passwords[i], name);
    AppendRow(name, name);
  }
}

void CAccountManagerDlg::OnAddExempt() {
  CAddNoBlockIPDlg address(this);
  if (address.exec() != QDialog::Accepted) return;
  // An address already exempt adds no line and leaves the flag alone.
  if (m_accounts.ExemptAddresses().Contains(address.m_dwInputIp)) return;
  m_nChange = 1;
  m_accounts.ExemptAddresses().Add(address.m_dwInputIp);
  m_exempt->addItem(Q(IpToWide(address.m_dwInputIp)));
}

void CAccountManagerDlg::OnDeleteExempt() {
  QListWidgetItem* line = m_exempt->currentItem();
  // Qt's current item can exist without being selected, so both are tested; otherwise a line that
  // is not highlighted could be deleted.
  if (!line || !line->isSelected()) return;
  m_nChange = 1;
  if (const std::optional<uint32_t> address = ParseIp(line->text().toStdString()))
    m_accounts.ExemptAddresses().Remove(*address);
  // Deleting a QListWidgetItem also takes it out of its list.
  delete line;
}
