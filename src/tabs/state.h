// The tab subsystem's state: who opened which tab, the pages' script dialogs, the fills running
// in tabs, and how a new tab's web view is wired to the rest of the program. The registry of
// open tabs itself is in the core (Core::tabs): every subsystem reads it.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "core/core.h"
#include "host/host.h"

namespace zindle {

inline constexpr double STRIP_H = 42;

// Tabs that pages open. A tab opened without the user's gesture counts against the budget of the
// page the user opened (its "root"): a tab opened that way shares its opener's root, so a chain
// of pages opening pages shares one budget.
struct TabOpeners {
  std::mutex mu;
  std::map<std::string, std::string> root_of;         // by tab label
  std::map<std::string, int> opened_without_gesture;  // by root label
  // The last tab a page opened in the foreground: one gesture brings one tab to the front.
  std::map<std::string, std::chrono::steady_clock::time_point> last_foreground;
};

// When a tab's script dialog was last shown to the user, by tab label.
struct PageDialogs {
  std::mutex mu;
  std::map<std::string, std::chrono::steady_clock::time_point> last_shown;
};

// Fills running in tabs, by tab label, with the site each one fills: the program's own notice
// names them while they run.
struct RunningFills {
  std::mutex mu;
  std::map<std::string, std::string> site_by_label;
};

// What a tab's web view hands on to the rest of the program, set once by the composition
// (src/main): its hooks and engine messages go to the bridge, which routes them to every
// subsystem, and a settled title delivers the profile again.
struct TabWiring {
  std::function<NavigationHandler(const std::string& label)> navigation;
  std::function<void(const std::string& label, const std::string& message)> engine_message;
  std::function<void(const std::string& label)> title_changed;
};

struct TabsState {
  explicit TabsState(Core& core) : core(core) {}

  Core& core;
  TabOpeners openers;
  PageDialogs dialogs;
  RunningFills fills;
  // A push of the tab list to the strip waits after title changes (see tab_title_changed).
  std::atomic<bool> tabs_push_waiting{false};
  TabWiring wiring;
};

}  // namespace zindle
