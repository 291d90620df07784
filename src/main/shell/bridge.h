// The page bridge. Pages reach the native side by navigating a hidden frame to a reserved path
// with the request in the query; the navigation handlers here run the request and cancel the
// navigation. Replies are scripts evaluated in the page (see callbacks.h).
#pragma once

#include <map>
#include <optional>
#include <string>

#include "main/app.h"

namespace zindle {

struct HookRequest {
  std::map<std::string, std::string> fields;
  std::optional<std::string> fragment;  // still percent-encoded

  // The field's value, or nullptr when the request has no such field.
  const std::string* field(const std::string& name) const;
  std::string action() const;
};

// Splits a navigation URL into its path, host and request; nullopt when the URL does not parse.
struct HookUrl {
  std::string host;
  std::string origin;
  std::string path;
  HookRequest request;
};
std::optional<HookUrl> parse_hook_url(const std::string& url);

// The request field that proves a management request came from the program's own script in the
// top document of a page of the service (or in the profile page); its value is App::hook_proof.
inline constexpr const char* PROOF_FIELD = "zindle-proof";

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

// Evaluates a script in the main web view's page world; does nothing without one. The result is
// discarded.
void eval_main(App& app, const std::string& script);
// Evaluates a script in the page world of the web view `label` of the main window; does nothing
// without one.
void eval_in(App& app, const std::string& label, const std::string& script);
// Evaluates a script that carries the user's data (profile, tabs, talks, attachments) in the page
// world of the view `label` while it shows the service's exact origin; the script runs only in a
// document of that origin. The profile tab, whose own page never navigates, gets it as it is.
void eval_for_service(App& app, const std::string& label, const std::string& script);
// Evaluates a script in the fill engine's world of the tab `label`: every callback meant for the
// engine goes this way, out of the page's sight.
void eval_engine(App& app, const std::string& label, const std::string& script);

}  // namespace zindle
