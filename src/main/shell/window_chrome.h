// The frameless window's chrome: rounded corners, full screen, and the window operations behind
// the strip's own window buttons.
#pragma once

#include <cstdint>
#include <string>

#include "main/app.h"

namespace zindle {

inline constexpr double CORNER_RADIUS = 12;
// Full screen + hide menu bar + hide Dock, in the presentation-option bits the check reports.
inline constexpr uint32_t FS_PRESENTATION_OPTIONS = 1024 | 8 | 2;

// At start-up, once the window exists.
void apply_window_chrome(App& app);
// After the window entered (true) or left (false) full screen.
void on_fullscreen_changed(App& app, bool fullscreen);

void win_close(App& app);
void win_minimize(App& app);
void win_drag(App& app);
void win_toggle_fullscreen(App& app);
// zoom and dbl are the request's fields ("1" or absent).
void win_toggle_max(App& app, bool zoom, bool dbl);

// 1.5 s after entering full screen, writes the presentation check line if still in full screen.
void fs_check_presentation_later(App& app);
// The check line: "zindle-fs presentation: currentSystem=0x… app=0x… want=0x40a hideMenuBar=…".
std::string fs_presentation_line(uint32_t current_system, uint32_t app_options);

}  // namespace zindle
