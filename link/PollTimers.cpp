#include "link/PollTimers.h"

#include <algorithm>
#include <limits>

#include "link/RequestComposer.h"

int CPollTimers::OnlinePeriod(size_t machineItems) {
  constexpr size_t kLongest = static_cast<size_t>(std::numeric_limits<int>::max());
  const size_t count = std::max<size_t>(1, machineItems);
  if (count > kLongest / kOnlinePeriodPerMachine) return std::numeric_limits<int>::max();
  return static_cast<int>(count * kOnlinePeriodPerMachine);
}

CPollTimers::Tick CPollTimers::OnTimer(uint32_t timerId, size_t machineItems, bool loggedIn, uint32_t userId,
                                       CRequestComposer& composer) {
  Tick tick;
  if (timerId == kOnlineTimer) {
    tick.period = OnlinePeriod(machineItems);
    if (loggedIn) composer.ComposeGetOnlineList(userId, tick.request);
  } else if (timerId == kGroupTimer && loggedIn) {
    tick.period = kGroupPeriod;
    composer.ComposeGetGroupList(userId, tick.request);
  }
  return tick;
}
