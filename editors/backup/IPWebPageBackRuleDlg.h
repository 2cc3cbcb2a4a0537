// Whole-page backup (bit 1 of the backup mask) of at most 200 machines: the tree lists the permitted groups and
// their machines (limited by the presets; the preset machine or group is checked and shown), box 1442 shows
// bit 1 of the selected item's backup mask, and edit 1087 lists the checked machines. Yes sets or clears bit 1
// of each checked machine's own mask, every other bit kept, and sends them in one request 273.
#pragma once

#include "editors/kit/RuleTreeDlg.h"

class QCheckBox;
class QPlainTextEdit;

class CIPWebPageBackRuleDlg : public CRuleTreeDlg {
  Q_OBJECT

 public:
  // address in network order.
  explicit CIPWebPageBackRuleDlg(const ConsoleContext& context, int32_t group = kNoGroup,
                                 uint32_t address = kNoAddress);

  void OnOK() override;

 protected:
  void ShowRule(const CRule& rule) override;
  // The item's bit 1, then the checked machines into edit 1087.
  void OnItemSelected(QTreeWidgetItem* item) override;

 private:
  void ShowMachines(const std::vector<uint32_t>& addresses);

  QCheckBox* m_fullPage;
  QPlainTextEdit* m_machines;
};
