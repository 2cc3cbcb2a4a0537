// The simple switch masks of one or more machines: the tree lists the permitted groups and their machines
// (limited by the presets; the preset machine or group is checked and shown), and Yes stores each checked
// machine's new mask and sends the machines as requests 272, 300 to a packet.
#pragma once

#include "editors/simplerule/SimpleRuleDlg.h"

class CIPRuleSetDlg : public CSimpleRuleDlg {
  Q_OBJECT

 public:
  // address in network order.
  explicit CIPRuleSetDlg(const ConsoleContext& context, int32_t group = kNoGroup, uint32_t address = kNoAddress);

  void OnOK() override;
};
