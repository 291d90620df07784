/*
 * Sends the stored profile into web views as evaluated scripts. The main view and the profile tab
 * get the profile alone; every other open tab gets the fill bundle, the AI switch and the profile.
 * Each view's script reloads the profile from disk.
 */
#include "main/profile/delivery.h"

#include "ai_plan/config.h"
#include "main/profile/profile_tab.h"
#include "main/profile/store.h"
#include "main/shell/bridge.h"
#include "main/shell/callbacks.h"
#include "page/embedded.h"

namespace zindle {
namespace {

std::string profile_json(App& app) {
  try {
    // Serialising can throw, e.g. on a stored string that is not valid UTF-8; the page then
    // receives an empty object.
    return load_profile(app).dump();
  } catch (const nlohmann::json::exception&) {
    return "{}";
  }
}

}  // namespace

void push_profile_only(App& app, const std::string& label) {
  eval_in(app, label, set_profile_script(profile_json(app)));
}

void push_profile_to(App& app, const std::string& label) {
  bool ai_on = load_cfg(app).has_value();
  eval_in(app, label, fill_push_script(page_text("fill-bundle"), ai_on, profile_json(app)));
}

void push_profile(App& app) {
  if (!app.host.has_window("main")) return;
  if (app.host.has_webview("main")) push_profile_only(app, "main");
  std::vector<std::string> order;
  {
    // The order is copied under its lock so the scripts are evaluated without holding it.
    std::lock_guard lock(app.tabs.order_mu);
    order = app.tabs.order;
  }
  for (const auto& label : order) {
    if (label == "main" || !app.host.has_webview(label)) continue;
    if (label == PROFILE_LABEL) {
      push_profile_only(app, label);
    } else {
      push_profile_to(app, label);
    }
  }
}

}  // namespace zindle
