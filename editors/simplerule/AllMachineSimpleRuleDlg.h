// The whole network's simple switch mask: the tree holds only its root, the boxes show the global rule set's
// mask, and Yes to the warning stores the new mask and sends it as request 274.
#pragma once

#include "editors/simplerule/SimpleRuleDlg.h"

class CAllMachineSimpleRuleDlg : public CSimpleRuleDlg {
  Q_OBJECT

 public:
  explicit CAllMachineSimpleRuleDlg(const ConsoleContext& context);

  void OnOK() override;
};
