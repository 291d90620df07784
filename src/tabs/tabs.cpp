#include "tabs/tabs.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <thread>

#include "common/log.h"
#include "common/url.h"
#include "core/documents.h"
#include "core/eval.h"
#include "core/scripts.h"
#include "page/embedded.h"
#include "tabs/fill_notice.h"
#include "tabs/layout.h"
#include "tabs/page_dialogs.h"
#include "tabs/replies.h"

namespace zindle {

Rect active_tab_bounds(Core& app) {
  Size content = window_content_size(app);
  return {0, STRIP_H, std::max(content.width, 200.0), std::max(content.height - STRIP_H, 100.0)};
}

namespace {

constexpr auto TITLE_PUSH_DELAY = std::chrono::milliseconds(200);

// One gesture brings one tab to the front.
constexpr auto GESTURE_LASTS = std::chrono::seconds(1);

// Whether a tab asked for by `opener` may come to the front; for one that may not, whether the
// budget it counts against has room (and then it is counted). `root` receives the budget the new
// tab will share: its own when it comes to the front.
enum class Placement { front, behind, refused };
Placement place_new_tab(TabsState& app, const TabOpener& opener, std::string* root) {
  if (opener.label.empty()) return Placement::front;
  auto& openers = app.openers;
  std::lock_guard lock(openers.mu);
  auto now = app.core.now();
  if (opener.user_gesture) {
    auto last = openers.last_foreground.find(opener.label);
    if (last == openers.last_foreground.end() || now - last->second >= GESTURE_LASTS) {
      openers.last_foreground[opener.label] = now;
      return Placement::front;
    }
  }
  auto it = openers.root_of.find(opener.label);
  *root = it == openers.root_of.end() ? opener.label : it->second;
  int& opened = openers.opened_without_gesture[*root];
  if (opened >= app.core.config.background_tabs_per_page) return Placement::refused;
  ++opened;
  return Placement::behind;
}

}  // namespace

void open_tab(TabsState& app, const std::string& url, const TabOpener& opener) {
  desktop_log("open_tab " + url);
  // Any page may ask for a tab: only web addresses open. file:, data: and the like would show
  // local files or page-made documents with the tab's fill engine in them.
  std::string scheme = url_scheme(url);
  if (!scheme.empty() && scheme != "http" && scheme != "https") {
    desktop_log("open_tab refused, not a web address: " + url);
    return;
  }
  if (!app.core.host.has_window("main")) return;
  {
    std::lock_guard lock(app.core.tabs.last_open_mu);
    auto now = app.core.now();
    if (url == app.core.tabs.last_open_url &&
        now - app.core.tabs.last_open_at < std::chrono::milliseconds(800)) {
      desktop_log("open_tab dedup " + url);
      return;
    }
    app.core.tabs.last_open_url = url;
    app.core.tabs.last_open_at = now;
  }
  std::string root;
  Placement placement = place_new_tab(app, opener, &root);
  if (placement == Placement::refused) {
    desktop_log("open_tab refused, " + opener.label + " opened " +
                std::to_string(app.core.config.background_tabs_per_page) +
                " tabs without the user's click: " + url);
    return;
  }
  std::string label = "web-" + std::to_string(app.core.tabs.next_id.fetch_add(1));
  {
    std::lock_guard lock(app.openers.mu);
    app.openers.root_of[label] = placement == Placement::behind ? root : label;
  }
  auto parsed = parse_url(url);

  WebViewSpec spec;
  spec.label = label;
  spec.url = parsed ? parsed->normalized : "about:blank";
  spec.init_scripts = tab_view_scripts(app.core);
  spec.user_agent = TAB_USER_AGENT;
  spec.side_buttons_navigate = true;
  spec.on_navigate = app.wiring.navigation(label);
  spec.on_engine_message = [&app, label](const std::string& message) {
    app.wiring.engine_message(label, message);
  };
  spec.on_title = [&app, label](const std::string& title) {
    tab_title_changed(app, label, title);
  };
  spec.on_load =
      make_load_handler(app.core, label, true, [&app, label] { fill_ended(app, label); });
  // Every frame's alert, confirm and prompt: a page (or a frame in it) that calls them in a
  // loop would otherwise hold the user in the engine's own dialogs.
  spec.on_dialog = [&app, label](const DialogRequest& request) {
    return answer_page_dialog(app, label, request);
  };
  bool front = placement == Placement::front;
  // A tab behind the active one starts hidden: it never covers what the user is looking at.
  Rect bounds = front ? active_tab_bounds(app.core) : Rect{0, STRIP_H, 0, 0};
  HostResult added = app.core.host.add_child_webview(spec, bounds);
  if (!added.ok) {
    desktop_log("open_tab failed to create the child web view: " + added.error);
    return;
  }
  app.core.host.set_back_forward_gestures(label, true);
  register_tab(app.core, label, url, "", front);
}

void register_tab(Core& app, const std::string& label, const std::string& url,
                  const std::string& title, bool activate) {
  {
    std::lock_guard order_lock(app.tabs.order_mu);
    auto& order = app.tabs.order;
    if (std::find(order.begin(), order.end(), label) == order.end()) order.push_back(label);
    if (activate) {
      std::lock_guard active_lock(app.tabs.active_mu);
      app.tabs.active = label;
    }
    {
      std::lock_guard metas_lock(app.tabs.metas_mu);
      app.tabs.metas[label] = TabMeta{url, title};
    }
  }
  layout(app);
  push_tabs(app);
}

void activate_tab(Core& app, const std::string& label) {
  desktop_log("activate_tab " + label);
  {
    std::lock_guard lock(app.tabs.active_mu);
    app.tabs.active = label;
  }
  layout(app);
  push_tabs(app);
}

void close_tab(TabsState& app, const std::string& label) {
  desktop_log("close_tab " + label);
  if (label == "main") return;
  if (app.core.host.has_window("main") && app.core.host.has_webview(label)) {
    app.core.host.close_webview(label);
  }
  fill_ended(app, label);
  forget_document(app.core, label);
  {
    // Order and metas change under one hold, as register_tab changes them: a close racing an
    // open then removes both or neither.
    std::lock_guard order_lock(app.core.tabs.order_mu);
    auto& order = app.core.tabs.order;
    order.erase(std::remove(order.begin(), order.end(), label), order.end());
    {
      std::lock_guard metas_lock(app.core.tabs.metas_mu);
      app.core.tabs.metas.erase(label);
    }
    std::lock_guard active_lock(app.core.tabs.active_mu);
    if (app.core.tabs.active == label) app.core.tabs.active = order.empty() ? "main" : order.back();
  }
  layout(app.core);
  push_tabs(app.core);
}

void tab_nav(Core& app, const std::string& op) {
  const char* script = op == "back"      ? "history.back();"
                       : op == "forward" ? "history.forward();"
                       : op == "reload"  ? "location.reload();"
                                         : nullptr;
  if (script == nullptr || !app.host.has_window("main")) return;
  std::string active;
  {
    std::lock_guard lock(app.tabs.active_mu);
    active = app.tabs.active;
  }
  // The main page and the profile tab are not navigated from the strip.
  if (!active.starts_with("web-")) return;
  eval_in(app, active, script);
}

std::string tabs_payload_json(Tabs& tabs) {
  nlohmann::ordered_json order = nlohmann::ordered_json::array();
  std::string active;
  {
    std::lock_guard order_lock(tabs.order_mu);
    std::lock_guard metas_lock(tabs.metas_mu);
    {
      std::lock_guard active_lock(tabs.active_mu);
      active = tabs.active;
    }
    for (const auto& label : tabs.order) {
      auto it = tabs.metas.find(label);
      const TabMeta meta = it == tabs.metas.end() ? TabMeta{} : it->second;
      order.push_back({{"label", label}, {"title", meta.title}, {"url", meta.url}});
    }
  }
  nlohmann::ordered_json payload = {{"order", std::move(order)}, {"active", active}};
  // A URL from a page may carry bytes that are not UTF-8; replacing them keeps the strip working.
  return payload.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void push_tabs(Core& app) {
  std::string json = tabs_payload_json(app.tabs);
  if (!app.host.has_window("main")) return;
  // Every tab's address and title: for the service's page only.
  eval_for_service(app, "main", set_tabs_script(json));
}

void tab_title_changed(TabsState& app, const std::string& label, const std::string& title) {
  // Coalesced like the deliveries after navigations: a page that changes its title without end
  // gets one waiting delivery, not the bundle and the profile again for each change.
  app.wiring.title_changed(label);
  bool changed = false;
  {
    std::lock_guard lock(app.core.tabs.metas_mu);
    auto it = app.core.tabs.metas.find(label);
    if (it != app.core.tabs.metas.end() && it->second.title != title) {
      it->second.title = title;
      changed = true;
    }
  }
  if (!changed || app.tabs_push_waiting.exchange(true)) return;
  // The strip learns a burst of titles once, shortly after it began.
  app.core.workers.spawn([&app] {
    std::this_thread::sleep_for(TITLE_PUSH_DELAY);
    app.tabs_push_waiting = false;
    push_tabs(app.core);
  });
}

}  // namespace zindle
