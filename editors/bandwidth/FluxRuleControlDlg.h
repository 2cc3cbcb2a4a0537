// The bandwidth, traffic and online-time rule of one traffic kind for the checked machines: the tree lists the
// permitted groups and their machines, the page shows the selected item's slot of the kind, and Yes writes the
// page into each checked machine's own rule set and sends them as requests 262, 300 machines to a packet.
#pragma once

#include <array>
#include <cstdint>

#include "common/BandWidthManager.h"
#include "editors/kit/RuleTreeDlg.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

class CFluxRuleControlDlg : public CRuleTreeDlg {
  Q_OBJECT

 public:
  // A kind outside 0..15 edits kind 0.
  CFluxRuleControlDlg(const ConsoleContext& context, int32_t kind);

  int32_t Kind() const { return m_kind; }
  // The page's nine values, from a slot of zeros: text that is not a number reads as 0, no period as 0.
  CBandWidthManager::Slot ReadRule() const;

  void OnOK() override;

 protected:
  // The slot of the dialog's kind, the numbers shown unsigned.
  void ShowRule(const CRule& rule) override;

 private:
  // The bandwidth edits follow box 1113, the period edits the period chosen.
  void UpdateEnabling();

  const int32_t m_kind;
  QCheckBox* m_enabled;
  std::array<QLineEdit*, 3> m_bandwidth;     // values 1, 2, 3
  std::array<QRadioButton*, 4> m_periods;    // value 4: none, day, week, month
  std::array<QLineEdit*, 3> m_periodLimits;  // values 5, 6, 7
  QCheckBox* m_block;
  QCheckBox* m_alarm;
};
