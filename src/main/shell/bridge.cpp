#include "main/shell/bridge.h"

#include <chrono>
#include <functional>
#include <thread>

#include "common/url.h"
#include "main/profile/actions.h"
#include "main/profile/delivery.h"
#include "main/profile/profile_tab.h"
#include "main/shell/window_chrome.h"
#include "main/tabs/tabs.h"

namespace zindle {
namespace {

constexpr const char* DESKTOP_HOOK = "/__desktop_hook__";
constexpr const char* PROFILE_HOOK = "/__profile_hook__";

using Action = std::function<void(App&, const HookRequest&)>;

// Runs fn with the request's field when it is present; a missing required field does nothing.
template <typename Fn>
Action with_field(const char* name, Fn fn) {
  return [name, fn](App& app, const HookRequest& req) {
    if (const std::string* value = req.field(name)) fn(app, *value);
  };
}

// Actions accepted by the main handler (from the service's host, and open-tab from any host).
const std::map<std::string, Action>& main_actions() {
  static const std::map<std::string, Action> actions = {
      {"hello",
       [](App& app, const HookRequest&) {
         push_tabs(app);
         push_profile_only(app, "main");
       }},
      {"open-tab", with_field("url", [](App& app, const std::string& url) { open_tab(app, url); })},
      {"activate-tab",
       with_field("label", [](App& app, const std::string& l) { activate_tab(app, l); })},
      {"close-tab", with_field("label", [](App& app, const std::string& l) { close_tab(app, l); })},
      {"tab-nav", with_field("op", [](App& app, const std::string& op) { tab_nav(app, op); })},
      {"win-close", [](App& app, const HookRequest&) { win_close(app); }},
      {"win-minimize", [](App& app, const HookRequest&) { win_minimize(app); }},
      {"win-drag", [](App& app, const HookRequest&) { win_drag(app); }},
      {"win-toggle-fullscreen", [](App& app, const HookRequest&) { win_toggle_fullscreen(app); }},
      {"win-toggle-max",
       [](App& app, const HookRequest& req) {
         auto is_one = [&](const char* name) {
           const std::string* v = req.field(name);
           return v && *v == "1";
         };
         win_toggle_max(app, is_one("zoom"), is_one("dbl"));
       }},
      {"profile-get", [](App& app, const HookRequest&) { push_profile_only(app, "main"); }},
      // Without `data` the save still answers, with "error".
      {"profile-save",
       [](App& app, const HookRequest& req) { profile_save(app, "main", req.field("data")); }},
      {"open-profile", [](App& app, const HookRequest&) { open_profile_tab(app); }},
  };
  return actions;
}

// Actions a tab page may send from any host; they are answered in the tab itself.
using TabAction = std::function<void(App&, const std::string& label, const HookRequest&)>;
const std::map<std::string, TabAction>& tab_actions() {
  static const std::map<std::string, TabAction> actions = {
      {"native", nullptr},
      {"ai-plan", nullptr},
      {"attach-get", nullptr},
      {"attach-meta", nullptr},
  };
  return actions;
}

using ProfileAction = std::function<void(App&, const HookRequest&)>;
const std::map<std::string, ProfileAction>& profile_actions() {
  static const std::map<std::string, ProfileAction> actions = {
      {"profile-save",
       [](App& app, const HookRequest& req) {
         profile_save(app, PROFILE_LABEL, req.field("data"));
       }},
      {"profile-get-tab",
       [](App& app, const HookRequest&) { push_profile_only(app, PROFILE_LABEL); }},
      {"settings-get", [](App& app, const HookRequest&) { settings_get(app); }},
      {"settings-set",
       [](App& app, const HookRequest& req) { settings_set(app, req.field("fill_ai")); }},
  };
  return actions;
}

}  // namespace

const std::string* HookRequest::field(const std::string& name) const {
  auto it = fields.find(name);
  return it == fields.end() ? nullptr : &it->second;
}

std::string HookRequest::action() const {
  const std::string* a = field("action");
  return a ? *a : std::string();
}

std::optional<HookUrl> parse_hook_url(const std::string& url) {
  // Query and fragment are split off by hand: they can be far longer than the URL parser takes,
  // and a hook with a large payload must still be recognised (and cancelled).
  size_t hash = url.find('#');
  std::string_view before_fragment = std::string_view(url).substr(0, hash);
  size_t question = before_fragment.find('?');
  auto parsed = parse_url(std::string(before_fragment.substr(0, question)));
  if (!parsed) return std::nullopt;
  HookUrl out;
  out.host = parsed->host;
  out.path = parsed->path;
  if (question != std::string_view::npos) {
    out.request.fields = parse_form(before_fragment.substr(question + 1));
  }
  if (hash != std::string::npos) out.request.fragment = url.substr(hash + 1);
  return out;
}

bool handle_hook(App& app, const std::string& url) {
  auto hook = parse_hook_url(url);
  if (!hook || hook->path != DESKTOP_HOOK) return true;
  std::string action = hook->request.action();
  // Only open-tab may come from other sites; everything else must come from the service itself.
  if (action != "open-tab" && hook->host != app.config.service_host) return true;
  const auto& actions = main_actions();
  if (auto it = actions.find(action); it != actions.end() && it->second) {
    it->second(app, hook->request);
  }
  return false;
}

bool tab_hook(App& app, const std::string& label, const std::string& url) {
  auto hook = parse_hook_url(url);
  if (!hook || hook->path != DESKTOP_HOOK) {
    app.workers.spawn([&app, label] {
      std::this_thread::sleep_for(std::chrono::milliseconds(700));
      if (app.host.has_webview(label)) push_profile_to(app, label);
    });
    return true;
  }
  const auto& actions = tab_actions();
  if (auto it = actions.find(hook->request.action()); it != actions.end()) {
    if (it->second) it->second(app, label, hook->request);
    return false;
  }
  return handle_hook(app, url);
}

NavigationHandler make_tab_handler(App& app, const std::string& label) {
  return [&app, label](const std::string& url) { return tab_hook(app, label, url); };
}

bool profile_hook(App& app, const std::string& url) {
  auto hook = parse_hook_url(url);
  if (!hook || hook->path != PROFILE_HOOK) return true;
  const auto& actions = profile_actions();
  if (auto it = actions.find(hook->request.action()); it != actions.end() && it->second) {
    it->second(app, hook->request);
  }
  return false;
}

void eval_main(App& app, const std::string& script) { eval_in(app, "main", script); }

void eval_in(App& app, const std::string& label, const std::string& script) {
  if (!app.host.has_window("main")) return;
  app.host.eval(label, script);
}

}  // namespace zindle
