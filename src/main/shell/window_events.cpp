/*
 * Routes main-window events. A resize lays out the views again; when the full-screen state has
 * also flipped, it stores the new state, tells the page and updates the chrome. A focus change
 * tells the page whether the window is active.
 */
#include "main/shell/window_events.h"

#include "main/shell/bridge.h"
#include "main/shell/replies.h"
#include "main/shell/window_chrome.h"
#include "tabs/layout.h"

namespace zindle {

void handle_window_event(App& app, const WindowEvent& event) {
  switch (event.kind) {
    case WindowEventKind::resized: {
      bool fullscreen = app.host.is_fullscreen().value_or(false);
      // An unknown full-screen state counts as not full screen. When it matches the stored flag,
      // the resize only needs a new layout.
      if (fullscreen == app.fs_on.load(std::memory_order_acquire)) {
        layout(app);
        return;
      }
      app.fs_on.store(fullscreen);
      layout(app);
      eval_main(app, set_fullscreen_script(fullscreen));
      on_fullscreen_changed(app, fullscreen);
      return;
    }
    case WindowEventKind::focused:
      eval_main(app, set_window_active_script(event.focused));
      return;
    case WindowEventKind::other:
      return;
  }
}

}  // namespace zindle
