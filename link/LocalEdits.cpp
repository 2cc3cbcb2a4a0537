#include "link/LocalEdits.h"

#include <algorithm>

uint64_t CLocalEdits::Arrive() {
  std::lock_guard<std::mutex> hold(m_mutex);
  return ++m_arrived;
}

void CLocalEdits::Mark(EditedPart part, int64_t target) {
  std::lock_guard<std::mutex> hold(m_mutex);
  m_marks[{part, target}] = m_arrived;
}

bool CLocalEdits::Predates(uint64_t arrival, EditedPart part, int64_t target) const {
  std::lock_guard<std::mutex> hold(m_mutex);
  uint64_t newest = 0;  // no reply has number 0
  for (const int64_t key : {target, kEveryTarget}) {
    const auto mark = m_marks.find({part, key});
    if (mark != m_marks.end()) newest = std::max(newest, mark->second);
  }
  return arrival <= newest;
}
