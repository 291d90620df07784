/*
 * Places every web view using the window's logical content size and the registry's order and
 * active label. Both are copied under their locks before any host call.
 */
#include "tabs/layout.h"

#include <algorithm>

#include "tabs/state.h"

namespace zindle {

Size window_content_size(Core& app) {
  double scale = app.host.scale_factor().value_or(1.0);
  // A zero or negative scale would divide by zero or flip the sizes, so it falls back to 1. For
  // example, 2560x1680 physical at scale 2 gives 1280x840.
  if (scale <= 0) scale = 1.0;
  Size physical = app.host.inner_size_physical().value_or(Size{1280, 840});
  return {physical.width / scale, physical.height / scale};
}

void layout(Core& app) {
  if (!app.host.has_window("main")) return;
  Size content = window_content_size(app);
  double w = std::max(content.width, 200.0);
  double h = content.height;

  std::vector<std::string> order;
  {
    std::lock_guard lock(app.tabs.order_mu);
    order = app.tabs.order;
  }
  std::string active;
  {
    std::lock_guard lock(app.tabs.active_mu);
    active = app.tabs.active;
  }

  for (const auto& label : order) {
    if (label == "main" || !app.host.has_webview(label)) continue;
    if (label == active) {
      app.host.set_webview_position(label, 0, STRIP_H);
      app.host.set_webview_size(label, w, std::max(h - STRIP_H, 100.0));
    } else {
      // Zero size hides a tab but keeps its page, scroll position and scripts alive.
      app.host.set_webview_size(label, 0, 0);
    }
  }
  // Main fills the window only while it is the active tab. Otherwise it is cut to the strip's
  // height, or to the whole height when the window is shorter than STRIP_H.
  double main_h = active == "main" ? h : std::min(h, STRIP_H);
  app.host.set_webview_position("main", 0, 0);
  app.host.set_webview_size("main", w, main_h);
}

}  // namespace zindle
