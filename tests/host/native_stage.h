// A real window for native input on the GTK host: the strip's page in the main view and a form
// in a tab under it, served from loopback. The form's listeners report every event they see, with
// isTrusted, the coordinates and the characters, to the server; the fill engine's world reports
// the native side's answers the same way. Used by the native input tests and bench/native.
#pragma once

#include <gtk/gtk.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/url.h"
#include "host/gtk/gtk_host.h"
#include "main/app.h"
#include "main/shell/bridge.h"
#include "native_input/service.h"

namespace zindle::stage {

using Clock = std::chrono::steady_clock;

// The page's own script: listeners in the capture phase, so that nothing the page does can hide
// an event from them. Reports carry a sequence number: fetches may reach the server in any order.
inline const char* FORM = R"(<!doctype html><html><head><meta charset="utf-8"><style>
body { margin: 0; font: 16px sans-serif; }
#btn, #field, #trusted-only { position: absolute; box-sizing: border-box; }
#btn { left: 100px; top: 50px; width: 200px; height: 60px; }
#field { left: 100px; top: 200px; width: 400px; height: 30px; }
#trusted-only { left: 500px; top: 50px; width: 200px; height: 60px; background: #ddd; }
</style></head><body>
<button id="btn">选择学校</button>
<input id="field" autocomplete="off">
<div id="trusted-only">0</div>
<script>
let seq = 0;
function report(q) {
  q.seq = ++seq;
  q.checks = document.documentElement.dataset.checks || '0';
  q.page = document.title || 'form';
  fetch('/report?' + new URLSearchParams(q), {cache: 'no-store'});
}
window.report = report;
for (const kind of ['mousemove', 'mousedown', 'mouseup', 'click']) {
  document.addEventListener(kind, (e) => report({kind, trusted: e.isTrusted, x: e.clientX,
    y: e.clientY, button: e.button, target: e.target.id || e.target.tagName}), true);
}
for (const kind of ['keydown', 'keyup']) {
  document.addEventListener(kind, (e) => report({kind, trusted: e.isTrusted, key: e.key,
    code: e.code, shift: e.shiftKey, target: e.target.id || e.target.tagName}), true);
}
document.addEventListener('input', (e) => report({kind: 'input', trusted: e.isTrusted,
  data: e.data ?? '', type: e.inputType, value: e.target.value}), true);
// A control that ignores what scripts do: only the user's clicks count.
let count = 0;
const only = document.getElementById('trusted-only');
only.addEventListener('click', (e) => {
  if (!e.isTrusted) { report({kind: 'script-click-ignored'}); return; }
  only.textContent = String(++count);
  report({kind: 'trusted-click', count});
});
window.addEventListener('load', () => report({kind: 'ready'}));
</script></body></html>)";

// The fill engine's side, in its own world: the reply as the engine defines it, and the check the
// program asks for right before each press and key. The stage's requests aim at whatever the test
// points at, so this check knows no target of its own: it refuses what the engine's check refuses
// of any target, a frame under the point or holding the focus, and names the element there. Each
// check is reported, so that tests see it come before its event.
inline const char* ENGINE = R"(window.__zindleNativeDone = (id, ok, msg) => {
  fetch('/report?' + new URLSearchParams({kind: 'done', id, ok, msg}), {cache: 'no-store'});
};
window.__zindleNativeCheck = (id, x, y, phase) => {
  const el = phase === 'press' ? document.elementFromPoint(x, y) : document.activeElement;
  const frame = Boolean(el && /^(IFRAME|FRAME|OBJECT|EMBED)$/.test(el.tagName));
  const msg = frame ? (phase === 'press' ? 'target-covered' : 'focus-moved') : '';
  const root = document.documentElement;
  root.dataset.checks = String(Number(root.dataset.checks || 0) + 1);
  return JSON.stringify({ok: !frame, msg, text: el ? (el.innerText || '').slice(0, 40) : '',
                         type: el ? el.getAttribute('type') || '' : ''});
};)";

using Report = std::map<std::string, std::string>;

// The engine's website data and cache go to a directory of this run, not the user's. Make one
// before gtk_init: GLib reads the variables once.
struct PrivateDataHome {
  std::string path = (std::filesystem::temp_directory_path() / "zindle-native-XXXXXX").string();
  PrivateDataHome() {
    if (!::mkdtemp(path.data())) std::abort();
    ::setenv("XDG_DATA_HOME", path.c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (path + "/cache").c_str(), 1);
  }
  ~PrivateDataHome() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  PrivateDataHome(const PrivateDataHome&) = delete;
  PrivateDataHome& operator=(const PrivateDataHome&) = delete;
};

struct Arrival {
  Report fields;
  Clock::time_point at;
};

class NativeStage {
 public:
  static constexpr double WIDTH = 1000, HEIGHT = 700, TAB_TOP = 42;
  static constexpr const char* TAB = "web-0";

  NativeStage() {
    server_.Get("/form", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(FORM, "text/html; charset=utf-8");
    });
    server_.Get("/strip", [](const httplib::Request&, httplib::Response& res) {
      std::string page = FORM;
      page.replace(page.find("<head>"), 6, "<head><title>strip</title>");
      res.set_content(page, "text/html; charset=utf-8");
    });
    server_.Get("/report", [this](const httplib::Request& req, httplib::Response& res) {
      Report fields;
      for (const auto& [name, value] : req.params) fields[name] = value;
      std::lock_guard lock(mu_);
      arrivals_.push_back({std::move(fields), Clock::now()});
      res.status = 204;
    });
    // Connections the engine keeps open would hold up the server's stop for seconds.
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    server_thread_ = std::thread([this] { server_.listen_after_bind(); });
    host_ = make_gtk_host();
    BuildConfig config;
    config.base_url = url("");
    config.service_host = "127.0.0.1";
    app_ = std::make_unique<App>(*host_, config);
  }

  ~NativeStage() {
    host_->close_window();
    run_until([&] { return !host_->has_window("main"); }, std::chrono::seconds(10));
    // Workers may still be on their way out; they need the main loop to finish.
    auto idle = std::async(std::launch::async, [this] { app_->workers.wait_idle(); });
    run_until([&] { return idle.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
              std::chrono::seconds(10));
    server_.stop();
    server_thread_.join();
  }

  Host& host() { return *host_; }
  App& app() { return *app_; }

  std::string url(const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  // The window with the strip's page and the form in the active tab under it; true once both
  // pages have loaded.
  bool open() {
    WindowSpec window{"", {WIDTH, HEIGHT}, {400, 300}, false, true, 0xffffff};
    WebViewSpec strip;
    strip.label = "main";
    strip.url = url("/strip");
    if (!host_->create_window("main", window, strip).ok) return false;
    host_->set_webview_size("main", WIDTH, TAB_TOP);

    WebViewSpec tab;
    tab.label = TAB;
    tab.url = url("/form");
    tab.init_scripts = {{ENGINE, ScriptWorld::engine}};
    // The engine's requests as the bridge routes them, with the moment each arrived.
    tab.on_engine_message = [this](const std::string& message) {
      {
        std::lock_guard lock(mu_);
        hooks_.push_back(Clock::now());
      }
      engine_request(*app_, TAB, message);
    };
    if (!host_->add_child_webview(tab, {0, TAB_TOP, WIDTH, HEIGHT - TAB_TOP}).ok) return false;
    {
      std::lock_guard lock(app_->tabs.order_mu);
      app_->tabs.order.push_back(TAB);
    }
    set_active(TAB);
    return run_until([&] { return count("ready", "form") == 1 && count("ready", "strip") == 1; });
  }

  void set_active(const std::string& label) {
    std::lock_guard lock(app_->tabs.active_mu);
    app_->tabs.active = label;
  }

  // The fill engine in the tab asks for native input on its private channel. `fragment`
  // includes its '#'.
  void ask(const std::string& query, const std::string& fragment = "") {
    std::string message = "action=native&" + query + fragment;
    host_->eval(TAB, "window.webkit.messageHandlers.zindle.postMessage(" + js_string(message) + ");",
                ScriptWorld::engine);
  }

  // The answer to request `id`, once it has come (within `limit`).
  std::optional<Report> answer(const std::string& id,
                               std::chrono::seconds limit = std::chrono::seconds(30)) {
    std::optional<Report> found;
    run_until(
        [&] {
          found = find("done", [&](const Report& r) { return r.at("id") == id; });
          return found.has_value();
        },
        limit);
    return found;
  }

  Clock::time_point answered_at(const std::string& id) {
    std::lock_guard lock(mu_);
    for (const auto& a : arrivals_) {
      if (a.fields.count("kind") && a.fields.at("kind") == "done" && a.fields.at("id") == id) {
        return a.at;
      }
    }
    return {};
  }

  Clock::time_point last_hook() {
    std::lock_guard lock(mu_);
    return hooks_.empty() ? Clock::time_point{} : hooks_.back();
  }

  // The events a page reported, in the order it saw them; "done" answers are left out.
  std::vector<Report> events(const std::string& page = "form") {
    std::vector<Report> out;
    {
      std::lock_guard lock(mu_);
      for (const auto& a : arrivals_) {
        const Report& r = a.fields;
        if (r.count("page") && r.at("page") == page && r.at("kind") != "ready") out.push_back(r);
      }
    }
    std::sort(out.begin(), out.end(), [](const Report& a, const Report& b) {
      return std::stol(a.at("seq")) < std::stol(b.at("seq"));
    });
    return out;
  }

  std::vector<Report> events_of(const std::string& kind, const std::string& page = "form") {
    std::vector<Report> out;
    for (auto& r : events(page)) {
      if (r.at("kind") == kind) out.push_back(std::move(r));
    }
    return out;
  }

  size_t count(const std::string& kind, const std::string& page) {
    std::lock_guard lock(mu_);
    return std::count_if(arrivals_.begin(), arrivals_.end(), [&](const Arrival& a) {
      const Report& r = a.fields;
      return r.count("kind") && r.at("kind") == kind && r.count("page") && r.at("page") == page;
    });
  }

  // Lets the pages' reports of events already made arrive: a fetch takes a moment.
  void settle(std::chrono::milliseconds time = std::chrono::milliseconds(400)) {
    auto end = Clock::now() + time;
    run_until([&] { return Clock::now() >= end; });
  }

  // Runs the main loop until pred holds or the time is up. The loop sleeps until it has work, as
  // the program's does, so that work posted from other threads runs at once; a short timer wakes
  // it to look at pred, which may turn true on another thread.
  template <typename Pred>
  bool run_until(Pred pred, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    auto end = Clock::now() + limit;
    guint tick = g_timeout_add(2, [](gpointer) { return static_cast<gboolean>(G_SOURCE_CONTINUE); },
                               nullptr);
    while (!pred() && Clock::now() < end) g_main_context_iteration(nullptr, TRUE);
    g_source_remove(tick);
    return pred();
  }

 private:
  template <typename Match>
  std::optional<Report> find(const std::string& kind, Match match) {
    std::lock_guard lock(mu_);
    for (const auto& a : arrivals_) {
      if (a.fields.count("kind") && a.fields.at("kind") == kind && match(a.fields)) {
        return a.fields;
      }
    }
    return std::nullopt;
  }

  static std::string js_string(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
      if (c == '\'' || c == '\\') out.push_back('\\');
      out.push_back(c);
    }
    return out + "'";
  }

  httplib::Server server_;
  std::thread server_thread_;
  int port_ = 0;
  std::unique_ptr<Host> host_;
  std::unique_ptr<App> app_;
  std::mutex mu_;
  std::vector<Arrival> arrivals_;
  std::vector<Clock::time_point> hooks_;
};

}  // namespace zindle::stage
