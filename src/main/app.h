// The application: the core and every subsystem's state in one object, wired together. It is
// shared by every thread. An App is taken wherever a subsystem asks for the core or for its own
// state, and each subsystem sees only those.
#pragma once

#include <atomic>

#include "ai_plan/limits.h"
#include "attach/consent.h"
#include "core/core.h"
#include "profile/state.h"
#include "tabs/state.h"
#include "talks/state.h"

namespace zindle {

struct App : Core, TabsState, ProfileState, TalksState, AttachState, AiPlanState {
  App(Host& host, BuildConfig config);

  // The window's own state (see main/shell/window_chrome.h).
  std::atomic<bool> fs_on{false};
};

}  // namespace zindle
