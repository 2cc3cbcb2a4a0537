/*
 * Keeps two maps under one shared mutex, from handles to events and from names to events. Create
 * and Open add handles under the exclusive lock, while Set and Wait go through Resolve, which
 * takes the shared lock only for the lookup, so a blocked waiter never holds the table. Handles of
 * the same event are recognised by comparing the events.
 */
#include "capture/EventTable.h"

#include <algorithm>
#include <array>

CCapEvent CEventTable::Resolve(uint32_t handle) {
  std::shared_lock lock(mutex_);
  auto it = handles_.find(handle);
  return it == handles_.end() ? CCapEvent() : it->second;
}

uint32_t CEventTable::AddHandle(const CCapEvent& event) {
  // Caller holds mutex_ exclusively.
  const uint32_t handle = nextHandle_++;
  if (handle == 0) return 0;  // all handles used up
  handles_.emplace(handle, event);
  return handle;
}

uint32_t CEventTable::Create(const char16_t* name) {
  for (uint32_t left = failCreates_.load(); left > 0;) {
    // A failed exchange reloads left, so concurrent creations each use up one fault and the
    // counter cannot pass below zero.
    if (failCreates_.compare_exchange_weak(left, left - 1)) return 0;
  }
  std::unique_lock lock(mutex_);
  if (!name || !*name) return AddHandle(CCapEvent::Make());
  auto [named, added] = names_.try_emplace(std::u16string(name));
  if (added) named->second = CCapEvent::Make();
  const uint32_t handle = AddHandle(named->second);
  // Without a handle, no Close would ever remove the name just added.
  if (!handle && added) names_.erase(named);
  return handle;
}

uint32_t CEventTable::Open(const char16_t* name) {
  if (!name || !*name) return 0;
  std::unique_lock lock(mutex_);
  auto it = names_.find(std::u16string(name));
  return it == names_.end() ? 0 : AddHandle(it->second);
}

int CEventTable::Wait(const uint32_t* handles, uint32_t count, uint32_t timeoutMs) {
  if (count == 0 || count > kCapMaxWaitEvents) return kCapWaitFailed;
  std::array<CCapEvent, kCapMaxWaitEvents> events;
  for (uint32_t i = 0; i < count; ++i) {
    events[i] = Resolve(handles[i]);
    if (!events[i]) return kCapWaitFailed;
  }
  return CCapEvent::WaitAny(events.data(), count, timeoutMs);
}

void CEventTable::Close(uint32_t handle) {
  std::unique_lock lock(mutex_);
  auto it = handles_.find(handle);
  if (it == handles_.end()) return;
  // Taken out first, because the searches below still need the event after its entry is erased.
  const CCapEvent event = std::move(it->second);
  handles_.erase(it);
  // The name goes with the event's last handle.
  if (std::any_of(handles_.begin(), handles_.end(), [&](const auto& entry) { return entry.second == event; })) return;
  std::erase_if(names_, [&](const auto& entry) { return entry.second == event; });
}
