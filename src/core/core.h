// The core every subsystem works in: the host handle, the build configuration, the per-launch
// proof, the worker threads, the clocks and the pause, and what every subsystem reads of the
// views: which are open (the tab registry) and what each one shows. It is shared by every
// thread. Each subsystem keeps its own state in its own folder; src/main/app.h joins them.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/build_config.h"
#include "core/workers.h"
#include "host/host.h"

namespace zindle {

// The label of the profile tab, the program's own page (see profile/profile_tab.h).
inline constexpr const char* PROFILE_LABEL = "profile";

struct TabMeta {
  std::string url;
  std::string title;
};

// The tab registry: every subsystem reads which views are open and which is in front; the tab
// operations (tabs/tabs.h) change it. Lock order: order, metas, active; last_open is only ever
// taken alone.
struct Tabs {
  std::mutex order_mu;
  std::vector<std::string> order;
  std::mutex metas_mu;
  std::map<std::string, TabMeta> metas;
  std::mutex active_mu;
  std::string active;
  std::mutex last_open_mu;
  std::string last_open_url;
  std::chrono::steady_clock::time_point last_open_at;
  std::atomic<uint32_t> next_id{0};
};

// What the top frame of each web view shows, fed by the host's load events (see
// core/documents.h).
struct ShownDocument {
  std::string url;
  std::string origin;
  std::string token;     // made for this document alone; the engine's requests carry it
  bool loading = false;  // a load that may replace the document has started
};
struct Documents {
  std::mutex mu;
  std::map<std::string, ShownDocument> by_label;
};

struct Core {
  Core(Host& host, BuildConfig config);

  Host& host;
  const BuildConfig config;
  // Made fresh at each launch and known only to the program's own scripts in the service's
  // pages: a management request that carries it was made by such a page's top document.
  const std::string hook_proof;
  Tabs tabs;
  Documents documents;
  Workers workers;
  std::function<std::chrono::steady_clock::time_point()> now = [] {
    return std::chrono::steady_clock::now();
  };
  // Calendar time, for time stamps and the AI price period.
  std::function<std::chrono::system_clock::time_point()> wall_now = [] {
    return std::chrono::system_clock::now();
  };
  // How background work waits between steps (the pacing of native input); tests replace it to
  // record the waits instead of sitting through them.
  std::function<void(std::chrono::milliseconds)> pause = [](std::chrono::milliseconds d) {
    std::this_thread::sleep_for(d);
  };
};

}  // namespace zindle
