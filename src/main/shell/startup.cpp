#include "main/shell/startup.h"

#include "attach/store.h"
#include "common/log.h"
#include "common/url.h"
#include "core/documents.h"
#include "core/scripts.h"
#include "main/identity.h"
#include "main/shell/bridge.h"
#include "main/shell/window_chrome.h"
#include "main/shell/window_events.h"
#include "tabs/tabs.h"
#include "talks/state.h"

namespace zindle {

std::optional<std::string> start_url(const App& app, const std::optional<std::string>& main_url_env,
                                     std::string* error) {
  const std::string& text = main_url_env ? *main_url_env : app.config.base_url;
  std::string reason;
  auto parsed = parse_url(text, &reason);
  if (!parsed) {
    *error = "cannot parse the start URL \"" + text + "\": " + reason;
    return std::nullopt;
  }
  return parsed->normalized;
}

bool main_view_document(App& app, const std::string& url) {
  if (url_origin(url) == app.config.service_origin()) return true;
  desktop_log("the main view shows only the service, opening in a tab: " + url);
  open_tab(app, url, TabOpener{"main", false});
  return false;
}

HostResult setup(App& app, const std::optional<std::string>& main_url_env) {
  std::string error;
  auto url = start_url(app, main_url_env, &error);
  if (!url) return {false, error};

  WindowSpec window;
  window.title = APP_NAME;
  window.inner_size = {1280, 840};
  window.min_inner_size = {960, 640};
  window.decorations = false;
  window.centred = true;
  window.background_rgb = WINDOW_BACKGROUND;

  WebViewSpec view;
  view.label = "main";
  view.url = *url;
  view.init_scripts = main_view_scripts(app);
  view.on_navigate = make_main_handler(app);
  view.on_load = make_load_handler(app, "main", false);
  // A link dropped on the strip, a redirect, a page's own navigation: whatever would put another
  // site in the main view opens in a tab instead.
  view.on_document = [&app](const std::string& url) { return main_view_document(app, url); };
  view.opaque_background = true;

  // No upload of this run has begun yet: every temporary file in the store is a leftover.
  if (std::string data = app.host.app_data_dir(); !data.empty()) attach::remove_leftovers(data);

  app.host.set_window_event_handler([&app](const WindowEvent& e) { handle_window_event(app, e); });
  HostResult created = app.host.create_window("main", window, view);
  if (!created.ok) return created;
  apply_window_chrome(app);
  talks_restore_fp(app);
  return created;
}

}  // namespace zindle
