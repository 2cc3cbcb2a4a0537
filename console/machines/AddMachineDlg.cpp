#include "console/machines/AddMachineDlg.h"

#include <QComboBox>
#include <QLineEdit>

#include <string>
#include <vector>

#include "common/AnsiCodec.h"
#include "common/MachineManager.h"
#include "common/TextHelpers.h"
#include "console/controls/DlgKit.h"
#include "console/controls/IpAddressEdit.h"
#include "console/controls/MessageBox.h"
#include "console/machines/core/MachineDlgChecks.h"
#include "console/session/core/LinkGate.h"
#include "res/ids/MachineDlgIds.h"

namespace {

// The dialog's buttons leave Enter alone: it has no default button.
QPushButton* Button(QWidget* parent, int id, uint32_t textId) {
  auto* button = MakeControl<QPushButton>(parent, id, textId);
  button->setAutoDefault(false);
  return button;
}

void FillCombo(QComboBox* combo, const GroupComboFill& fill) {
  combo->clear();
  for (const std::u16string& line : fill.lines) combo->addItem(QString::fromStdU16String(line));
  combo->setCurrentIndex(fill.selected);
}

int32_t ComboGroup(const QComboBox* combo) { return LeadingNumber(combo->currentText().toStdU16String()); }

}  // namespace

CAddMachineDlg::CAddMachineDlg(QWidget* parent, const ConsoleContext& context, int32_t group)
    : QDialog(parent),
      m_context(context),
      m_nGroup(group),
      m_address(new CIpAddressEdit(this)),
      m_mac(new QLineEdit(this)),
      m_host(new QLineEdit(this)),
      m_group(new QComboBox(this)),
      m_rangeStart(new CIpAddressEdit(this)),
      m_rangeEnd(new CIpAddressEdit(this)),
      m_rangeGroup(new QComboBox(this)) {
  SetControlId(this, ids::IDD_MACHINE_ADD);
  setWindowTitle(Str(ids::IDS_ADD_CAPTION));
  setModal(false);
  QPushButton* query = Button(this, ids::IDC_ADD_QUERY_MAC, ids::IDS_ADD_QUERY_MAC);
  QPushButton* add = Button(this, ids::IDC_ADD_MACHINE, ids::IDS_ADD_MACHINE);
  QPushButton* addRange = Button(this, ids::IDC_ADD_RANGE, ids::IDS_ADD_RANGE);

  const FormRow rows[] = {
      {ids::IDS_ADD_ADDRESS_LABEL, ids::IDC_ADD_ADDRESS, m_address, query},
      {ids::IDS_ADD_MAC_LABEL, ids::IDC_ADD_MAC, m_mac},
      {ids::IDS_ADD_HOST_LABEL, ids::IDC_ADD_HOST, m_host},
      {ids::IDS_ADD_GROUP_LABEL, ids::IDC_ADD_GROUP, m_group, add},
      {},
      {ids::IDS_ADD_RANGE_START_LABEL, ids::IDC_ADD_RANGE_START, m_rangeStart},
      {ids::IDS_ADD_RANGE_END_LABEL, ids::IDC_ADD_RANGE_END, m_rangeEnd},
      {ids::IDS_ADD_RANGE_GROUP_LABEL, ids::IDC_ADD_RANGE_GROUP, m_rangeGroup, addRange},
  };
  setLayout(MakeForm(this, rows));

  connect(query, &QPushButton::clicked, this, &CAddMachineDlg::OnQueryMac);
  connect(add, &QPushButton::clicked, this, &CAddMachineDlg::OnAddMachine);
  connect(addRange, &QPushButton::clicked, this, &CAddMachineDlg::OnAddIpRange);
  connect(m_rangeStart, &CIpAddressEdit::fieldChanged, this, &CAddMachineDlg::OnRangeStartChanged);
  OnInitDialog();
}

void CAddMachineDlg::FillGroupCombos(int32_t group) {
  m_nGroup = group;
  std::vector<std::string> lines;
  m_context.m_store.ListGroups(lines);
  const GroupComboFill fill = GroupComboLines(lines, group);
  FillCombo(m_group, fill);
  FillCombo(m_rangeGroup, fill);
}

void CAddMachineDlg::OnInitDialog() {
  m_queriedMac.fill(0);
  std::u16string zero;
  MacToString(m_queriedMac.data(), zero);
  m_mac->setText(QString::fromStdU16String(zero));
  m_dwQueriedIp = 0;
  FillGroupCombos(m_nGroup);
}

void CAddMachineDlg::OnQueryMac() {
  NbtNodeStatus status;
  if (const uint32_t box = QueryMachineMac(m_address->Text(), status, m_nbtOptions)) {
    ShowStringBox(this, box);
    return;
  }
  m_dwQueriedIp = m_address->Address();
  m_queriedMac = status.mac;
  m_strHostName = FromAnsi(status.name);
  std::u16string macText;
  MacToString(m_queriedMac.data(), macText);
  m_mac->setText(QString::fromStdU16String(macText));
  m_host->setText(QString::fromStdU16String(m_strHostName));
}

void CAddMachineDlg::OnAddMachine() {
  const AddMachineEntry entry{m_address->Text(), m_mac->text().toStdU16String(), m_host->text().toStdU16String(),
                              ComboGroup(m_group)};
  if (const uint32_t box = AddMachine(m_context.m_store, m_context.m_link, entry)) ShowStringBox(this, box);
}

void CAddMachineDlg::OnAddIpRange() {
  const IpRangeEntry entry{m_rangeStart->Text(), m_rangeEnd->Text(), ComboGroup(m_rangeGroup)};
  IpRange range;
  uint32_t box = CheckIpRange(m_context.m_store, m_nGroup, entry, range);
  if (box == 0) box = CheckLinkReady(m_context.m_link);
  if (box != 0) {
    ShowStringBox(this, box);
    return;
  }
  const QString question = QString::fromStdU16String(IpRangeQuestion(entry));
  if (ShowMessageBox(this, question, BoxButtons::YesNo) != QMessageBox::Yes) return;
  // The link can drop while the question is open: then nothing moves and the dialog stays.
  if (const uint32_t again = CheckLinkReady(m_context.m_link)) {
    ShowStringBox(this, again);
    return;
  }
  SendIpRange(m_context.m_link, range, entry.group);
  emit IpRangeMoved(range.first, range.last, entry.group);
  hide();
}

void CAddMachineDlg::OnRangeStartChanged() { m_rangeEnd->SetAddress(RangeEndOf(m_rangeStart->Address())); }
