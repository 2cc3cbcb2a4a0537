// The base of the column-tree windows (the six real-time log views and the statistics window): the column
// tree of groups and machines, and the group and machine changes that the log document passes on to it.
#pragma once

#include <QWidget>
#include <cstdint>
#include <string_view>
#include <vector>

#include "console/live/core/LiveViewTraits.h"

class CColumnTreeCtrl;
class CColumnTreeItem;
class CMachineControl;
class CPolicyStore;

class CLogView : public QWidget {
  Q_OBJECT

 public:
  using Column = TreeColumn;

  // Inserts the columns (column 0 included) and the root "所有机器".
  CLogView(const std::vector<Column>& columns, QWidget* parent = nullptr);
  ~CLogView() override;

  CColumnTreeCtrl& Tree() const { return *m_tree; }
  // "所有机器", or null after ClearTree.
  CColumnTreeItem* Root() const;

  // The log document's broadcasts. Items that are not found make an operation do nothing.
  void ClearTree();
  // ClearTree, then RebuildTree.
  void ResetTree(const CPolicyStore& store);
  // The root, the groups 0 to 98 in use and the machines the machine tree shows.
  void RebuildTree(const CPolicyStore& store);
  void ExpandDefaultGroup();
  bool RenameGroup(int32_t group, std::u16string_view name);
  // False when the group already has an item or there is no root.
  bool AddGroup(int32_t group, std::u16string_view name);
  void RemoveGroup(int32_t group);
  // Under the group's item, or group 0's when it has none; a machine already shown keeps its one item. The
  // label is the one the console's trees share.
  void AddMachine(const CMachineControl& record, int32_t group);
  // Found by the record's IPv4 address.
  void RemoveMachine(const CMachineControl& record);
  // Found by the record's IPv4 address: the label and the keys follow the record.
  void UpdateMachine(const CMachineControl& record);
  void MoveMachine(const CMachineControl& record, int32_t group);

 private:
  CColumnTreeCtrl* m_tree;
};
