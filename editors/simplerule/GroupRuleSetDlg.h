// The simple switch masks of one or more groups: the tree lists the groups the console user may manage (only
// the preset group when one is given, checked and shown), and Yes stores each checked group's new mask and
// sends one request 274 per group.
#pragma once

#include "editors/simplerule/SimpleRuleDlg.h"

class CGroupRuleSetDlg : public CSimpleRuleDlg {
  Q_OBJECT

 public:
  explicit CGroupRuleSetDlg(const ConsoleContext& context, int32_t group = kNoGroup);

  void OnOK() override;
};
