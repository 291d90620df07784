// The two rate limits of AI model calls: what one page can make the client spend. They are the
// AI plan's state.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>

#include "core/core.h"

namespace zindle {

// Monotonic stamps of the AI model calls of the recent past, one list per kind, each under its
// own lock (never held together, nor across a request).
struct RateList {
  std::mutex mu;
  std::deque<std::chrono::steady_clock::time_point> stamps;
};
struct AiLimits {
  RateList calls;  // plan requests that reached the channel
  RateList steps;  // agent step requests
};

struct AiPlanState {
  explicit AiPlanState(Core& core) : core(core) {}

  Core& core;
  AiLimits ai_limits;
};

}  // namespace zindle

namespace zindle::ai_plan {

inline constexpr std::chrono::seconds PLAN_WINDOW{600};
inline constexpr size_t PLAN_LIMIT = 20;
inline constexpr std::chrono::seconds STEP_WINDOW{60};
inline constexpr size_t STEP_LIMIT = 120;

// Drops the stamps that are `window` or more old (in whole seconds); then allows the call and
// records `now` when fewer than `limit` remain, else refuses without recording.
bool rate_ok(RateList& list, std::chrono::seconds window, size_t limit,
             std::chrono::steady_clock::time_point now);

}  // namespace zindle::ai_plan
