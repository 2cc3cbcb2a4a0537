// The machine tree's two polls of the server: timer 100 asks for the online list (request 48), timer 101 for
// the group list (request 82). Gives each timer's periods and composes the request of one expiry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

class CRequestComposer;

class CPollTimers {
 public:
  static constexpr uint32_t kOnlineTimer = 100;
  static constexpr uint32_t kGroupTimer = 101;
  // Set when the login chain has loaded the machines.
  static constexpr int kFirstOnlinePeriod = 120000;
  static constexpr int kFirstGroupPeriod = 60000;
  // Set by the refresh command.
  static constexpr int kRefreshOnlinePeriod = 2000;
  static constexpr int kRefreshGroupPeriod = 2200;
  static constexpr int kOnlinePeriodPerMachine = 15000;
  static constexpr int kGroupPeriod = 60000;

  // max(1, machineItems) x 15 s, held to the longest period a timer takes.
  static int OnlinePeriod(size_t machineItems);

  // What one expiry of a timer asks for.
  struct Tick {
    std::optional<int> period;  // set the timer again with this period; none: it keeps its last one
    std::string request;        // the packet to send; empty: nothing is sent
  };
  // Timer 100 always takes its new period and polls only when the command link is logged in; timer 101 does
  // both only when it is. userId is the logged-in console user's id. Any other timer asks for nothing.
  static Tick OnTimer(uint32_t timerId, size_t machineItems, bool loggedIn, uint32_t userId,
                      CRequestComposer& composer);
};
