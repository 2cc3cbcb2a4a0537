// The real-time windows, made once for the one log document and kept until the program ends: statistics,
// alarms and the six log views, each in its frame. It hands the views to the event link as the sinks of their
// record kinds.
#pragma once

#include <QPointer>
#include <memory>
#include <vector>

#include "console/live/LogDoc.h"
#include "console/session/LiveViews.h"

class CEventLink;
class CLiveLogView;
class CLogChildFrame;
class CMachineRows;
class CNbtInfoView;
class CNoteMessageView;
struct LiveViewTraits;

class CLiveWindows : public ILiveViews {
 public:
  // The main frame's layout keeps the alarm window this high.
  static constexpr int kAlarmFrameHeight = 188;

  // Frames are made as children of parent (the main frame's window area), in the main frame's order:
  // statistics, alarms, web, file transfer, games, chat behaviour, chat content, mail.
  explicit CLiveWindows(QWidget* parent = nullptr);
  ~CLiveWindows() override;
  CLiveWindows(const CLiveWindows&) = delete;
  CLiveWindows& operator=(const CLiveWindows&) = delete;

  CLogDoc& Doc() { return m_doc; }
  // The machines every column tree shows, once for all of them: the windows' trees share it, and so does the
  // machine tree.
  const std::shared_ptr<CMachineRows>& Machines() const override { return m_machines; }
  CNbtInfoView& Statistics() const { return *m_statistics; }
  CNoteMessageView& Alarms() const { return *m_alarms; }
  CLiveLogView& Web() const { return *m_web; }
  CLiveLogView& UpDown() const { return *m_upDown; }
  CLiveLogView& Game() const { return *m_game; }
  CLiveLogView& QQ() const { return *m_qq; }
  CLiveLogView& Chat() const { return *m_chat; }
  CLiveLogView& Mail() const { return *m_mail; }
  std::vector<CLiveLogView*> LiveViews() const;
  std::vector<CLogChildFrame*> Frames() const;
  // The frame that holds view, or null.
  CLogChildFrame* FrameOf(const QWidget* view) const;

  // Every routed kind to its view.
  void ConnectSinks(CEventLink& link) const override;

  // The machine tree's changes, to the log document's views, the alarms and the statistics.
  void ClearViews() override { m_doc.ClearViews(); }
  void RebuildViews(const CPolicyStore& store) override { m_doc.RebuildViews(store); }
  void ExpandDefaultGroup() override { m_doc.ExpandDefaultGroup(); }
  void AddGroup(int32_t group, std::u16string_view name) override { m_doc.AddGroup(group, name); }
  void RenameGroup(int32_t group, std::u16string_view name) override { m_doc.RenameGroup(group, name); }
  void RemoveGroup(int32_t group) override { m_doc.RemoveGroup(group); }
  void AddMachine(const CMachineControl& record, int32_t group) override { m_doc.AddMachine(record, group); }
  void RemoveMachine(const CMachineControl& record) override { m_doc.RemoveMachine(record); }
  void UpdateMachine(const CMachineControl& record) override { m_doc.UpdateMachine(record); }
  void MoveMachine(const CMachineControl& record, int32_t group) override { m_doc.MoveMachine(record, group); }
  void ClearAlarms() override;
  void RefreshStatisticsGroups(const CPolicyStore& store) override;
  void RefreshStatisticsMachines(const CPolicyStore& store) override;

 private:
  template <typename View>
  View* AddFrame(uint32_t caption, View* view, QWidget* parent);
  CLiveLogView* AddLiveView(const LiveViewTraits& traits, QWidget* parent);

  std::shared_ptr<CMachineRows> m_machines;
  CLogDoc m_doc;
  std::vector<QPointer<CLogChildFrame>> m_frames;
  CNbtInfoView* m_statistics;
  CNoteMessageView* m_alarms;
  CLiveLogView* m_web;
  CLiveLogView* m_upDown;
  CLiveLogView* m_game;
  CLiveLogView* m_qq;
  CLiveLogView* m_chat;
  CLiveLogView* m_mail;
};
