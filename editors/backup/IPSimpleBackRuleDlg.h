// The backup masks of one or more machines: the tree lists the permitted groups and their machines (limited by
// the presets; the preset machine or group, else the first machine, is checked and shown), and Yes stores each
// checked machine's new backup mask (bit 1 as stored) and sends the machines as requests 273, 300 to a packet.
#pragma once

#include "editors/kit/RuleTreeDlg.h"

class CIPSimpleBackRuleDlg : public CRuleTreeDlg {
  Q_OBJECT

 public:
  // address in network order.
  explicit CIPSimpleBackRuleDlg(const ConsoleContext& context, int32_t group = kNoGroup, uint32_t address = kNoAddress);

  void OnOK() override;

 protected:
  void ShowRule(const CRule& rule) override;
};
