// The document of the real-time windows. It holds no data: it passes every group and machine change on to
// each of its views that shows a column tree, i.e. to every real-time window except the alarm window.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <string_view>
#include <vector>

class CLogView;
class CMachineControl;
class CPolicyStore;

class CLogDoc {
 public:
  // Every real-time view joins once, the alarm view included; a view that has gone is skipped.
  void AddView(QWidget* view);
  std::vector<CLogView*> LogViews() const;

  void ClearViews();
  void RebuildViews(const CPolicyStore& store);
  void ExpandDefaultGroup();
  void RenameGroup(int32_t group, std::u16string_view name);
  void AddGroup(int32_t group, std::u16string_view name);
  void RemoveGroup(int32_t group);
  // record is read during the call only; the views keep its IPv4 address and MAC.
  void AddMachine(const CMachineControl& record, int32_t group);
  void RemoveMachine(const CMachineControl& record);
  void UpdateMachine(const CMachineControl& record);
  void MoveMachine(const CMachineControl& record, int32_t group);

 private:
  template <typename Operation>
  void Broadcast(Operation operation) const;

  std::vector<QPointer<QWidget>> m_views;
};
