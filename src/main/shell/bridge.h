// The page bridge. Pages reach the native side by navigating a hidden frame to a reserved path
// with the request in the query; the navigation handlers here run the request and cancel the
// navigation. Replies are scripts evaluated in the page (each subsystem's replies.h).
#pragma once

#include <string>

#include "core/eval.h"
#include "core/hook_request.h"
#include "main/app.h"

namespace zindle {

// Navigation handler of the main web view, and the fall-back of the tab handler, for the web
// view `label`. Returns true to let the navigation proceed. A management action runs only when
// the hook address and the view's document have the service's exact origin and the request
// carries the proof; its answers go to that view. open-tab runs from any page. Redirects to the
// hook address never run.
bool handle_hook(App& app, const std::string& label, const Navigation& navigation);
NavigationHandler make_main_handler(App& app);
// Navigation handler of the tab web view `label`. The fill engine's own actions (native, ai-plan,
// attach-get, attach-meta) never run from a navigation.
bool tab_hook(App& app, const std::string& label, const Navigation& navigation);
// A request of the fill engine in the tab `label`, posted on its private channel as
// "query#fragment" (the query form-encoded, the fragment still percent-encoded): runs the
// engine's own actions (native, ai-plan, attach-get, attach-meta, fill-start, fill-end). A
// message longer than MAX_ENGINE_MESSAGE_BYTES is dropped unread.
void engine_request(App& app, const std::string& label, const std::string& message);
NavigationHandler make_tab_handler(App& app, const std::string& label);
// Navigation handler of the profile tab; every action needs the proof.
bool profile_hook(App& app, const Navigation& navigation);

}  // namespace zindle
