// The profile subsystem's state: the deliveries waiting after navigations in tabs.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>

#include "core/core.h"

namespace zindle {

// Profile deliveries waiting after navigations in tabs, at most one per tab: a page that keeps
// creating frames gets its deliveries coalesced instead of a thread per frame.
struct PendingDeliveries {
  struct Pending {
    std::chrono::steady_clock::time_point first, last;  // navigations since it was scheduled
  };
  std::mutex mu;
  std::map<std::string, Pending> by_label;
};

struct ProfileState {
  explicit ProfileState(Core& core) : core(core) {}

  Core& core;
  PendingDeliveries deliveries;
};

}  // namespace zindle
