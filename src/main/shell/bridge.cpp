#include "main/shell/bridge.h"

#include <functional>

#include "ai_plan/service.h"
#include "attach/consent.h"
#include "attach/transfer.h"
#include "common/log.h"
#include "common/url.h"
#include "core/documents.h"
#include "main/shell/window_chrome.h"
#include "native_input/service.h"
#include "profile/actions.h"
#include "profile/delivery.h"
#include "profile/profile_tab.h"
#include "tabs/fill_notice.h"
#include "tabs/tabs.h"
#include "talks/sync.h"

namespace zindle {
namespace {

constexpr const char* DESKTOP_HOOK = "/__desktop_hook__";
constexpr const char* PROFILE_HOOK = "/__profile_hook__";

// A management action of the service's page in the view `label` (the main view or a tab showing
// the service); what it answers goes to that view.
using Action = std::function<void(App&, const std::string& label, const HookRequest&)>;

// Runs fn with the request's field when it is present; a missing required field does nothing.
template <typename Fn>
Action with_field(const char* name, Fn fn) {
  return [name, fn](App& app, const std::string&, const HookRequest& req) {
    if (const std::string* value = req.field(name)) fn(app, *value);
  };
}

// An action that reads nothing of the request.
template <typename Fn>
Action plain(Fn fn) {
  return [fn](App& app, const std::string&, const HookRequest&) { fn(app); };
}

// Actions of the service's own pages (open-tab comes from any page; see handle_hook).
const std::map<std::string, Action>& main_actions() {
  static const std::map<std::string, Action> actions = {
      {"hello",
       [](App& app, const std::string& label, const HookRequest&) {
         push_tabs(app);
         push_profile_only(app, label);
       }},
      {"activate-tab",
       with_field("label", [](App& app, const std::string& l) { activate_tab(app, l); })},
      {"close-tab", with_field("label", [](App& app, const std::string& l) { close_tab(app, l); })},
      {"tab-nav", with_field("op", [](App& app, const std::string& op) { tab_nav(app, op); })},
      {"win-close", plain(win_close)},
      {"win-minimize", plain(win_minimize)},
      {"win-drag", plain(win_drag)},
      {"win-toggle-fullscreen", plain(win_toggle_fullscreen)},
      {"win-toggle-max",
       [](App& app, const std::string&, const HookRequest& req) {
         auto is_one = [&](const char* name) {
           const std::string* v = req.field(name);
           return v && *v == "1";
         };
         win_toggle_max(app, is_one("zoom"), is_one("dbl"));
       }},
      {"profile-get",
       [](App& app, const std::string& label, const HookRequest&) {
         push_profile_only(app, label);
       }},
      // Without `data` the save still answers, with "error".
      {"profile-save",
       [](App& app, const std::string& label, const HookRequest& req) {
         profile_save(app, label, req.field("data"));
       }},
      {"open-profile", plain([](App& app) {
         open_profile_tab(app, [&app](const Navigation& navigation) {
           return profile_hook(app, navigation);
         });
       })},
      {"talks-result",
       [](App& app, const std::string&, const HookRequest& req) {
         auto text = [&](const char* name) {
           const std::string* v = req.field(name);
           return v ? *v : std::string();
         };
         talks_result(app, text("status"), text("fp"));
       }},
      {"talks-login-done", plain(talks_login_done)},
      // Answered in the page that asked.
      {"attach-list", attach_handle},
      {"attach-begin", attach_handle},
      {"attach-chunk", attach_handle},
      {"attach-commit", attach_handle},
      {"attach-delete", attach_handle},
  };
  return actions;
}

// The fill engine's own actions, on whatever site its tab shows; they are answered in the tab
// itself. They come only through the engine's private channel: a page that could send them
// would have the program click and type for it, or read the user's files.
using TabAction = std::function<void(App&, const std::string& label, const HookRequest&)>;
const std::map<std::string, TabAction>& tab_actions() {
  static const std::map<std::string, TabAction> actions = {
      {"native", tab_native},
      {"ai-plan",
       [](App& app, const std::string& label, const HookRequest& req) {
         ai_plan::handle(app, label, ai_plan::parse_request_id(req.field("id")), req.fragment);
       }},
      {"attach-get", tab_attach_get},
      {"attach-meta", tab_attach_meta},
      // The engine says when a fill starts and ends: the program's own notice shows meanwhile.
      {"fill-start",
       [](App& app, const std::string& label, const HookRequest&) {
         fill_started(app, label);
         if (auto doc = document_of(app, label)) consent_new_fill(app, doc->origin);
       }},
      {"fill-end",
       [](App& app, const std::string& label, const HookRequest&) { fill_ended(app, label); }},
  };
  return actions;
}

using ProfileAction = std::function<void(App&, const HookRequest&)>;
void profile_attach(App& app, const HookRequest& req) { attach_handle(app, PROFILE_LABEL, req); }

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
      {"attach-list", profile_attach},
      {"attach-begin", profile_attach},
      {"attach-chunk", profile_attach},
      {"attach-commit", profile_attach},
      {"attach-delete", profile_attach},
  };
  return actions;
}

// Compares without stopping at the first difference, so timing tells nothing about the secret.
bool same_secret(const std::string& given, const std::string& secret) {
  if (given.size() != secret.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < given.size(); ++i) {
    diff |= static_cast<unsigned char>(given[i] ^ secret[i]);
  }
  return diff == 0;
}

bool carries_proof(const App& app, const HookRequest& req) {
  const std::string* proof = req.field(PROOF_FIELD);
  return proof && same_secret(*proof, app.hook_proof);
}

// The view that sent a request is the one that answers: the service's own page, shown in the
// view now, with the proof that only the program's script in that page adds.
bool from_service_page(App& app, const std::string& label, const HookUrl& hook) {
  return hook.origin == app.config.service_origin() && shows_service(app, label) &&
         carries_proof(app, hook.request);
}

}  // namespace

bool handle_hook(App& app, const std::string& label, const Navigation& navigation) {
  auto hook = parse_hook_url(navigation.url);
  if (!hook || hook->path != DESKTOP_HOOK) return true;
  // A page can send a server's redirect anywhere; what arrives that way proves nothing.
  if (navigation.redirect) return false;
  std::string action = hook->request.action();
  // The hook address is the sender's choice, so a management request must also show that the
  // service's own top document made it.
  bool service = from_service_page(app, label, *hook);
  if (action == "open-tab") {
    // Any page may ask for a tab; only the service's page and the user's own click or key press
    // bring one to the front, and the rest count against the asking page's budget.
    if (const std::string* url = hook->request.field("url")) {
      open_tab(app, *url, service ? TabOpener{} : TabOpener{label, navigation.user_gesture});
    }
    return false;
  }
  if (!service) return true;
  const auto& actions = main_actions();
  if (auto it = actions.find(action); it != actions.end() && it->second) {
    it->second(app, label, hook->request);
  }
  return false;
}

NavigationHandler make_main_handler(App& app) {
  return [&app](const Navigation& navigation) { return handle_hook(app, "main", navigation); };
}

bool tab_hook(App& app, const std::string& label, const Navigation& navigation) {
  auto hook = parse_hook_url(navigation.url);
  if (!hook || hook->path != DESKTOP_HOOK) {
    schedule_delivery(app, label);
    return true;
  }
  if (navigation.redirect) return false;
  // Sent through a frame, the engine's actions prove nothing about their sender: run none.
  if (tab_actions().count(hook->request.action())) return false;
  return handle_hook(app, label, navigation);
}

void engine_request(App& app, const std::string& label, const std::string& message) {
  // Before anything is copied out of it.
  if (message.size() > MAX_ENGINE_MESSAGE_BYTES) return;
  size_t hash = message.find('#');
  HookRequest req;
  req.fields = parse_form(std::string_view(message).substr(0, hash));
  if (hash != std::string::npos) req.fragment = message.substr(hash + 1);
  const auto& actions = tab_actions();
  if (auto it = actions.find(req.action()); it != actions.end() && it->second) {
    it->second(app, label, req);
  }
}

NavigationHandler make_tab_handler(App& app, const std::string& label) {
  return [&app, label](const Navigation& navigation) { return tab_hook(app, label, navigation); };
}

bool profile_hook(App& app, const Navigation& navigation) {
  auto hook = parse_hook_url(navigation.url);
  if (!hook || hook->path != PROFILE_HOOK) return true;
  // Only the program's own page knows the proof: anything else that ends up in this view (a
  // dropped link, say) can ask for nothing.
  if (navigation.redirect || !carries_proof(app, hook->request)) return false;
  const auto& actions = profile_actions();
  if (auto it = actions.find(hook->request.action()); it != actions.end() && it->second) {
    it->second(app, hook->request);
  }
  return false;
}

}  // namespace zindle
