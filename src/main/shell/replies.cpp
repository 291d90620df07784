/*
 * Builds the calls that tell the main page about full screen and window focus, each guarded by a
 * check for the page function and given one boolean.
 */
#include "main/shell/replies.h"

#include "core/replies.h"

namespace zindle {

std::string set_fullscreen_script(bool on) {
  return reply_call("window.__zindleSetFullscreen && window.__zindleSetFullscreen(",
                    reply_boolean(on), ");");
}

std::string set_window_active_script(bool active) {
  return reply_call("window.__zindleSetWindowActive && window.__zindleSetWindowActive(",
                    reply_boolean(active), ");");
}

}  // namespace zindle
