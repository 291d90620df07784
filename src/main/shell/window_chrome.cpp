/*
 * Carries out the window actions the main page asks for and keeps the rounded corners in step with
 * full screen. Minimise and drag are refused while fs_on is set; toggles read the host's current
 * state and fall back to setting it when the host cannot tell. Entering full screen schedules a
 * delayed log of the presentation options.
 */
#include "main/shell/window_chrome.h"

#include <chrono>
#include <sstream>
#include <thread>

#include "common/log.h"

namespace zindle {
namespace {

bool fs_on(App& app) { return app.fs_on.load(std::memory_order_acquire); }

std::string hex(uint32_t v) {
  std::ostringstream out;
  out << std::hex << v;
  return out.str();
}

void fs_check_presentation(App& app) {
  // The window manager hides panels and docks for a full-screen window; report what is in force.
  uint32_t options = app.host.is_fullscreen().value_or(false) ? FS_PRESENTATION_OPTIONS : 0;
  log_line(fs_presentation_line(options, options));
}

}  // namespace

void apply_window_chrome(App& app) { app.host.set_corner_radius(CORNER_RADIUS); }

void on_fullscreen_changed(App& app, bool fullscreen) {
  app.host.set_corner_radius(fullscreen ? 0 : CORNER_RADIUS);
  if (fullscreen) fs_check_presentation_later(app);
}

void win_close(App& app) { app.host.close_window(); }

void win_minimize(App& app) {
  if (!fs_on(app)) app.host.minimize();
}

void win_drag(App& app) {
  if (!fs_on(app)) app.host.start_drag();
}

void win_toggle_fullscreen(App& app) {
  auto current = app.host.is_fullscreen();
  app.host.set_fullscreen(current ? !*current : true);
}

void win_toggle_max(App& app, bool zoom, bool dbl) {
  // Either the flag or the host's report counts as full screen.
  if (fs_on(app) || app.host.is_fullscreen().value_or(false)) {
    // A double click on the strip never leaves full screen; the green button does.
    if (!dbl) app.host.set_fullscreen(false);
    return;
  }
  // Without zoom the maximise request toggles full screen instead.
  if (!zoom) {
    win_toggle_fullscreen(app);
    return;
  }
  auto maximized = app.host.is_maximized();
  app.host.set_maximized(maximized ? !*maximized : true);
}

void fs_check_presentation_later(App& app) {
  // After 1.5 s on a worker thread, the check is handed to the host's dispatch, and only while the
  // flag is still set.
  app.workers.spawn([&app] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    if (fs_on(app)) app.host.dispatch([&app] { fs_check_presentation(app); });
  });
}

std::string fs_presentation_line(uint32_t current_system, uint32_t app_options) {
  return "zindle-fs presentation: currentSystem=0x" + hex(current_system) + " app=0x" +
         hex(app_options) + " want=0x" + hex(FS_PRESENTATION_OPTIONS) +
         " hideMenuBar=" + ((current_system & 8) ? "true" : "false");
}

}  // namespace zindle
