// The statistics window: the tree of groups and machines with today's traffic, online time, average rate and
// click count of the whole network, each group and each machine, refreshed when the server sends the totals.
#pragma once

#include "console/live/LogView.h"

class CRule;

class CNbtInfoView : public CLogView {
  Q_OBJECT

 public:
  explicit CNbtInfoView(QWidget* parent = nullptr);
  ~CNbtInfoView() override;

  // The root from the whole network's rule set, each group item from its group's (an index above 99 as 0).
  void RefreshGroups(const CPolicyStore& store);
  // Each machine item from the own rule set of the machine the store holds under its IPv4 address; a machine
  // no longer in the store keeps its texts.
  void RefreshMachines(const CPolicyStore& store);

 private:
  void ShowFigures(CColumnTreeItem* item, const CRule& rule);
};
