/*
 * Applies one sliding-window limit to a RateList, pruning and counting under its lock.
 */
#include "ai_plan/limits.h"

#include <algorithm>
#include <mutex>

namespace zindle::ai_plan {

bool rate_ok(RateList& list, std::chrono::seconds window, size_t limit,
             std::chrono::steady_clock::time_point now) {
  std::lock_guard lock(list.mu);
  auto& stamps = list.stamps;
  std::erase_if(stamps, [&](auto stamp) {
    // duration_cast truncates, so a stamp 599.9 s old counts as 599 s and is kept under the 600 s
    // plan window.
    return std::chrono::duration_cast<std::chrono::seconds>(now - stamp) >= window;
  });
  if (stamps.size() >= limit) return false;
  stamps.push_back(now);
  return true;
}

}  // namespace zindle::ai_plan
