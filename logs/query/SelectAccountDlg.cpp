#include "logs/query/SelectAccountDlg.h"

#include <QHeaderView>
#include <QVBoxLayout>

#include "common/AccountManager.h"
#include "common/TextHelpers.h"
#include "console/controls/DlgKit.h"
#include "console/controls/EditListCtrl.h"
#include "console/controls/ReportList.h"
#include "res/ids/AdminIds.h"
#include "res/ids/LogQueryIds.h"
#include "res/ids/SharedIds.h"

namespace {

constexpr ReportColumn kColumns[] = {
    {ids::IDS_COLUMN_SERIAL, 50},
    {ids::IDS_COLUMN_ACCOUNT, 100},
    {ids::IDS_ACCOUNT_COL_PASSWORD, 100},
    {ids::IDS_COLUMN_REMARK, 300},
};

}  // namespace

CSelectAccountDlg::CSelectAccountDlg(QWidget* parent, const CAccountManager& accounts)
    : QDialog(parent), m_list(MakeReportList(this, ids::IDC_SELECT_ACCOUNT_LIST, kColumns)) {
  SetControlId(this, ids::IDD_SELECT_ACCOUNT);
  setWindowTitle(Str(ids::IDS_SELECT_ACCOUNT_CAPTION));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_list);
  layout->addWidget(
      MakeOkCancel<CSelectAccountDlg>(this, ids::IDS_OK_TEXT, ids::IDS_CANCEL_TEXT, &CSelectAccountDlg::OnOK));
  m_list->horizontalHeader()->setSectionsClickable(true);
  connect(m_list->horizontalHeader(), &QHeaderView::sectionClicked, this, &CSelectAccountDlg::OnColumnClick);

  // ForEach holds the accounts' lock while the rows are made, in the accounts' own order.
  accounts.ForEach([this](uint64_t key, const std::u16string&, const std::u16string& remark) {
    std::u16string name;
    AccountKeyToName(key, name);
    const int row = m_list->rowCount();
    m_list->insertRow(row);
    auto* number = new QTableWidgetItem;
    number->setData(Qt::DisplayRole, row);
    m_list->setItem(row, kNumber, number);
    m_list->setItem(row, kName, new QTableWidgetItem(QString::fromStdU16String(name)));
    m_list->setItem(row, kPassword, new QTableWidgetItem(Str(ids::IDS_ADMIN_HIDDEN_PASSWORD)));
    m_list->setItem(row, kRemark, new QTableWidgetItem(QString::fromStdU16String(remark)));
  });
  m_list->selectAll();
  if (m_list->rowCount() > 0) m_list->setCurrentCell(0, kNumber, QItemSelectionModel::NoUpdate);
  resize(640, 360);
}

void CSelectAccountDlg::OnColumnClick(int column) {
  m_ascending = column == m_sortColumn ? !m_ascending : true;
  m_sortColumn = column;
  SortReportRows(*m_list, column, m_ascending, kNumber);
}

void CSelectAccountDlg::OnOK() {
  m_result.clear();
  for (int row = 0; row < m_list->rowCount(); ++row) {
    const QTableWidgetItem* name = m_list->item(row, kName);
    if (name && name->isSelected()) m_result.push_back(name->text().toStdU16String());
  }
  accept();
}
