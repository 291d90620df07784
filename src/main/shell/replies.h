// The scripts the window shell evaluates in the main page. Each calls a page function only when the
// page has defined it, so a page without it ignores the call.
#pragma once

#include <string>
#include <string_view>

namespace zindle {

std::string set_fullscreen_script(bool on);
std::string set_window_active_script(bool active);

}  // namespace zindle
