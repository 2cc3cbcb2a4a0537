#include "editors/bandwidth/FluxRuleControlDlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "common/Rule.h"
#include "common/RuleAction.h"
#include "common/TextHelpers.h"
#include "console/controls/DlgKit.h"
#include "console/controls/MessageBox.h"
#include "editors/bandwidth/core/FluxRuleEdits.h"
#include "editors/kit/core/ConfirmText.h"
#include "link/ServerLink.h"
#include "res/ids/PolicyEditorIds.h"

namespace {

constexpr int kPeriodIds[] = {ids::IDC_FLUX_NO_PERIOD, ids::IDC_FLUX_DAY, ids::IDC_FLUX_WEEK, ids::IDC_FLUX_MONTH};

QLineEdit* NumberEdit(QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
  return edit;
}

QGroupBox* Group(QWidget* page, uint32_t titleId, QLayout* content) {
  auto* group = MakeControl<QGroupBox>(page, 0, titleId);
  group->setLayout(content);
  return group;
}

QLabel* Note(QWidget* page, uint32_t textId) {
  auto* note = MakeControl<QLabel>(page, 0, textId);
  note->setWordWrap(true);
  return note;
}

// The numbers are shown as the unsigned values of their 32 bits.
QString Unsigned(int32_t value) { return QString::number(static_cast<uint32_t>(value)); }

int32_t Number(const QLineEdit* edit) { return LeadingNumber(edit->text().toStdU16String()); }

}  // namespace

CFluxRuleControlDlg::CFluxRuleControlDlg(const ConsoleContext& context, int32_t kind)
    : CRuleTreeDlg(context.m_parent, context, ids::IDD_FLUX_RULE_CONTROL, FluxCaptionId(kind), new QWidget),
      m_kind(FluxKindOf(kind)) {
  QWidget* page = Page();
  m_enabled = MakeControl<QCheckBox>(page, ids::IDC_FLUX_ENABLED, ids::IDS_FLUX_ENABLED);
  for (QLineEdit*& edit : m_bandwidth) edit = NumberEdit(page);
  for (QLineEdit*& edit : m_periodLimits) edit = NumberEdit(page);
  for (size_t i = 0; i < m_periods.size(); ++i)
    m_periods[i] = MakeControl<QRadioButton>(page, kPeriodIds[i], ids::IDS_FLUX_NO_PERIOD + static_cast<int>(i));
  m_block = MakeControl<QCheckBox>(page, ids::IDC_EDITOR_BLOCK, ids::IDS_FLUX_BLOCK);
  m_alarm = MakeControl<QCheckBox>(page, ids::IDC_EDITOR_ALARM, ids::IDS_EDITOR_ALARM);

  const FormRow bandwidthRows[] = {
      {{}, 0, m_enabled},
      {ids::IDS_FLUX_UNIT_MINUTES, ids::IDC_FLUX_UNIT_MINUTES, m_bandwidth[0]},
      {ids::IDS_FLUX_UP_K, ids::IDC_FLUX_UP_K, m_bandwidth[1]},
      {ids::IDS_FLUX_DOWN_K, ids::IDC_FLUX_DOWN_K, m_bandwidth[2]},
  };
  auto* periods = new QHBoxLayout;
  for (QRadioButton* radio : m_periods) periods->addWidget(radio);
  auto* periodBox = new QVBoxLayout;
  periodBox->addLayout(periods);
  const FormRow periodRows[] = {
      {ids::IDS_FLUX_ONLINE_MINUTES, ids::IDC_FLUX_ONLINE_MINUTES, m_periodLimits[0]},
      {ids::IDS_FLUX_UP_M, ids::IDC_FLUX_UP_M, m_periodLimits[1]},
      {ids::IDS_FLUX_DOWN_M, ids::IDC_FLUX_DOWN_M, m_periodLimits[2]},
  };
  periodBox->addLayout(MakeForm(page, periodRows));
  auto* actions = new QHBoxLayout;
  actions->addWidget(m_block);
  actions->addWidget(m_alarm);
  actions->addStretch(1);

  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Group(page, ids::IDS_FLUX_GROUP_PERIOD, periodBox));
  layout->addWidget(Group(page, ids::IDS_FLUX_GROUP_BANDWIDTH, MakeForm(page, bandwidthRows)));
  layout->addWidget(Group(page, ids::IDS_FLUX_GROUP_ACTIONS, actions));
  layout->addWidget(Note(page, ids::IDS_FLUX_NOTE));
  layout->addWidget(Note(page, ids::IDS_FLUX_ADVICE));
  layout->addStretch(1);

  // The machines the rule applies to: a list this dialog leaves empty.
  LeftColumn()->addWidget(MakeControl<QLabel>(this, 0, ids::IDS_FLUX_MACHINES));
  auto* machines = new QPlainTextEdit(this);
  SetControlId(machines, ids::IDC_FLUX_MACHINES);
  machines->setReadOnly(true);
  machines->setMaximumHeight(80);
  LeftColumn()->addWidget(machines);

  connect(m_enabled, &QCheckBox::toggled, this, &CFluxRuleControlDlg::UpdateEnabling);
  for (QRadioButton* radio : m_periods)
    connect(radio, &QRadioButton::toggled, this, &CFluxRuleControlDlg::UpdateEnabling);
  m_alarm->setChecked(true);
  m_periods[0]->setChecked(true);
  UpdateEnabling();
  FillMachines(kNoGroup, kNoAddress, false);
  // The tree would make its root the current item when it takes the focus, and the page would show the whole
  // network's slot: the page stays empty until the user selects an item.
  m_enabled->setFocus();
}

void CFluxRuleControlDlg::UpdateEnabling() {
  for (QLineEdit* edit : m_bandwidth) edit->setEnabled(m_enabled->isChecked());
  for (QLineEdit* edit : m_periodLimits) edit->setEnabled(!m_periods[0]->isChecked());
}

void CFluxRuleControlDlg::ShowRule(const CRule& rule) {
  const CBandWidthManager::Slot& slot = rule.GetBandWidth().GetSlot(m_kind);
  m_enabled->setChecked(slot.m_nEnabled == 1);
  const int32_t bandwidth[] = {slot.m_nUnitMinutes, slot.m_nUpKBytes, slot.m_nDownKBytes};
  const int32_t limits[] = {slot.m_nOnlineMinutes, slot.m_nUpMBytes, slot.m_nDownMBytes};
  for (size_t i = 0; i < m_bandwidth.size(); ++i) m_bandwidth[i]->setText(Unsigned(bandwidth[i]));
  for (size_t i = 0; i < m_periodLimits.size(); ++i) m_periodLimits[i]->setText(Unsigned(limits[i]));
  const bool period = slot.m_nPeriod >= 1 && slot.m_nPeriod <= 3;
  m_periods[period ? slot.m_nPeriod : 0]->setChecked(true);
  m_block->setChecked((slot.m_byAction & kActionBlock) != 0);
  m_alarm->setChecked((slot.m_byAction & kActionAlarm) != 0);
  UpdateEnabling();
}

CBandWidthManager::Slot CFluxRuleControlDlg::ReadRule() const {
  CBandWidthManager::Slot slot{0, 0, 0, 0, 0, 0, 0, 0, 0};
  slot.m_nEnabled = m_enabled->isChecked() ? 1 : 0;
  slot.m_nUnitMinutes = Number(m_bandwidth[0]);
  slot.m_nUpKBytes = Number(m_bandwidth[1]);
  slot.m_nDownKBytes = Number(m_bandwidth[2]);
  for (size_t i = 0; i < m_periods.size(); ++i) {
    if (m_periods[i]->isChecked()) slot.m_nPeriod = static_cast<int32_t>(i);
  }
  slot.m_nOnlineMinutes = Number(m_periodLimits[0]);
  slot.m_nUpMBytes = Number(m_periodLimits[1]);
  slot.m_nDownMBytes = Number(m_periodLimits[2]);
  slot.m_byAction =
      static_cast<uint8_t>((m_block->isChecked() ? kActionBlock : 0) | (m_alarm->isChecked() ? kActionAlarm : 0));
  return slot;
}

void CFluxRuleControlDlg::OnOK() {
  const std::vector<uint32_t> addresses = CheckedMachines();
  if (addresses.empty() || !Confirm(MachineConfirmText(addresses))) return;
  const CBandWidthManager::Slot slot = ReadRule();
  if (const uint32_t box = CheckFluxActions(slot)) {
    ShowStringBox(this, box);
    return;
  }
  if (!LinkReady()) return;
  SetMachineFluxRules(m_context.m_store, m_context.m_link.Composer(), Sender(), addresses, m_kind, slot);
  accept();
}
