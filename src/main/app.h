// The application handle: the shared state of the whole process, reachable from every thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/host.h"

namespace zindle {

inline constexpr double STRIP_H = 42;

struct TabMeta {
  std::string url;
  std::string title;
};

// The tab registry. Lock order: order, metas, active; last_open is only ever taken alone.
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

// Attachment reads from tabs that wait for the user's consent, and what the user allowed for the
// rest of the run (see attach/consent.h).
struct AttachConsent {
  struct Waiting {
    std::string origin;
    std::string token;  // of the document that asked
    std::string id;
    Question question;
    std::function<void(bool allowed)> then;
  };
  std::mutex mu;
  std::set<std::pair<std::string, std::string>> allowed;  // (origin, attachment id)
  // What the user refused, until the next fill starts on that origin: a page cannot ask again and
  // again until a hurried yes.
  std::set<std::pair<std::string, std::string>> refused;
  // By tab label, in the order the tab asked; the first one's question is open.
  std::map<std::string, std::deque<Waiting>> waiting;
};

struct TalksFetch {
  std::mutex fingerprint_mu;
  std::string fingerprint;
  std::mutex cookie_mu;
  std::optional<std::string> cookie;
};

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

// What the top frame of each web view shows, fed by the host's load events (see
// main/shell/documents.h).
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

// Fills running in tabs, by tab label, with the site each one fills: the program's own notice
// names them while they run.
struct RunningFills {
  std::mutex mu;
  std::map<std::string, std::string> site_by_label;
};

// Tabs that pages open. A tab opened without the user's gesture counts against the budget of the
// page the user opened (its "root"): a tab opened that way shares its opener's root, so a chain
// of pages opening pages shares one budget.
struct TabOpeners {
  std::mutex mu;
  std::map<std::string, std::string> root_of;      // by tab label
  std::map<std::string, int> opened_without_gesture;  // by root label
  // The last tab a page opened in the foreground: one gesture brings one tab to the front.
  std::map<std::string, std::chrono::steady_clock::time_point> last_foreground;
};

// When a tab's script dialog was last shown to the user, by tab label.
struct PageDialogs {
  std::mutex mu;
  std::map<std::string, std::chrono::steady_clock::time_point> last_shown;
};

// Values fixed when the program is built.
struct BuildConfig {
  std::string base_url;      // origin without trailing slash
  std::string service_host;  // host part of base_url, as the URL parser presents it
  std::string talks_base_url;
  std::string talks_school;
  std::string talks_school_code;
  // Tabs a page may open without the user's gesture (see TabOpeners).
  int background_tabs_per_page = 10;

  // The service's origin: scheme, host and port, as url_origin writes them. A page is the
  // service's only when its origin is exactly this.
  std::string service_origin() const;
};

// Short-lived background threads. They are detached as far as their callers are concerned; the
// count lets tests (and nothing else) wait until all of them have finished.
class Workers {
 public:
  void spawn(std::function<void()> fn);
  void wait_idle();

 private:
  std::mutex mu_;
  std::condition_variable idle_;
  int running_ = 0;
};

// Profile deliveries waiting after navigations in tabs, at most one per tab: a page that keeps
// creating frames gets its deliveries coalesced instead of a thread per frame.
struct PendingDeliveries {
  struct Pending {
    std::chrono::steady_clock::time_point first, last;  // navigations since it was scheduled
  };
  std::mutex mu;
  std::map<std::string, Pending> by_label;
};

struct App {
  App(Host& host, BuildConfig config);

  Host& host;
  const BuildConfig config;
  // Made fresh at each launch and known only to the program's own scripts in the service's
  // pages: a management request that carries it was made by such a page's top document.
  const std::string hook_proof;
  Tabs tabs;
  TalksFetch talks;
  PendingDeliveries deliveries;
  AttachConsent attach_consent;
  Documents documents;
  RunningFills fills;
  TabOpeners openers;
  PageDialogs dialogs;
  std::atomic<bool> fs_on{false};
  // A push of the tab list to the strip waits after title changes (see tab_title_changed).
  std::atomic<bool> tabs_push_waiting{false};
  AiLimits ai_limits;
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

// The configuration this binary was built with.
BuildConfig built_in_config();

}  // namespace zindle
