// The tab registry's operations: opening, activating, closing and navigating tabs, and pushing
// the registry to the strip in the main page.
#pragma once

#include <string>

#include "core/core.h"
#include "tabs/state.h"

namespace zindle {

inline constexpr const char* TAB_USER_AGENT =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
    "Version/18.6 Safari/605.1.15";

// Who asks for a tab: the program or the service's own page (no label), or the page in the view
// `label`, with or without the user's click or key press behind it.
struct TabOpener {
  std::string label;
  bool user_gesture = false;
};

// Opens url in a new web tab; a repeat of the same url within 800 ms is dropped, and an address
// of any scheme but http and https is refused (an unparsable one opens about:blank). The tab
// comes to the front when the program or the service asked, or a page asked with the user's
// gesture (one tab per gesture: a second one within a second counts as without). A tab a page
// asks for without the gesture opens behind the active one, counted against the budget its
// page shares with the pages it opened that way (BuildConfig::background_tabs_per_page); over
// it the request is refused with a log line.
void open_tab(TabsState& app, const std::string& url, const TabOpener& opener = {});
// Adds or updates a tab, and makes it active when `activate` says so.
void register_tab(Core& app, const std::string& label, const std::string& url,
                  const std::string& title, bool activate = true);
// Makes label active, whether or not such a tab exists.
void activate_tab(Core& app, const std::string& label);
// Closes a tab; "main" is never closed.
void close_tab(TabsState& app, const std::string& label);
// "back", "forward" or "reload" in the active web tab; anything else is ignored.
void tab_nav(Core& app, const std::string& op);
// Sends the registry to the strip in the main page.
void push_tabs(Core& app);
// The strip payload as compact JSON: {"order":[{"label","title","url"},...],"active":label}.
std::string tabs_payload_json(Tabs& tabs);
// A web tab's document title changed: the strip learns it, and the profile is delivered again
// once the titles settle (single-page sites change their title on every route).
void tab_title_changed(TabsState& app, const std::string& label, const std::string& title);
// Where the active tab sits: under the strip, filling the rest of the window (logical pixels).
Rect active_tab_bounds(Core& app);

}  // namespace zindle
