#include "console/live/LogDoc.h"

#include "console/live/LogView.h"

void CLogDoc::AddView(QWidget* view) {
  if (view) m_views.emplace_back(view);
}

template <typename Operation>
void CLogDoc::Broadcast(Operation operation) const {
  // Without a list of its own, since a large site's load passes every machine to every view; by index, so
  // that a view added meanwhile leaves the walk sound.
  for (size_t i = 0; i < m_views.size(); ++i) {
    if (auto* logView = qobject_cast<CLogView*>(m_views[i].data())) operation(*logView);
  }
}

std::vector<CLogView*> CLogDoc::LogViews() const {
  std::vector<CLogView*> views;
  Broadcast([&views](CLogView& view) { views.push_back(&view); });
  return views;
}

void CLogDoc::ClearViews() {
  Broadcast([](CLogView& view) { view.ClearTree(); });
}

void CLogDoc::RebuildViews(const CPolicyStore& store) {
  Broadcast([&](CLogView& view) { view.ResetTree(store); });
}

void CLogDoc::ExpandDefaultGroup() {
  Broadcast([](CLogView& view) { view.ExpandDefaultGroup(); });
}

void CLogDoc::RenameGroup(int32_t group, std::u16string_view name) {
  Broadcast([&](CLogView& view) { view.RenameGroup(group, name); });
}

void CLogDoc::AddGroup(int32_t group, std::u16string_view name) {
  Broadcast([&](CLogView& view) { view.AddGroup(group, name); });
}

void CLogDoc::RemoveGroup(int32_t group) {
  Broadcast([&](CLogView& view) { view.RemoveGroup(group); });
}

void CLogDoc::AddMachine(const CMachineControl& record, int32_t group) {
  Broadcast([&](CLogView& view) { view.AddMachine(record, group); });
}

void CLogDoc::RemoveMachine(const CMachineControl& record) {
  Broadcast([&](CLogView& view) { view.RemoveMachine(record); });
}

void CLogDoc::UpdateMachine(const CMachineControl& record) {
  Broadcast([&](CLogView& view) { view.UpdateMachine(record); });
}

void CLogDoc::MoveMachine(const CMachineControl& record, int32_t group) {
  Broadcast([&](CLogView& view) { view.MoveMachine(record, group); });
}
