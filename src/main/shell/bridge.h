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
  std::string path;
  HookRequest request;
};
std::optional<HookUrl> parse_hook_url(const std::string& url);

// Navigation handler of the main web view, and the fall-back of the tab handler. Returns true to
// let the navigation proceed.
bool handle_hook(App& app, const std::string& url);
// Navigation handler of the tab web view `label`.
bool tab_hook(App& app, const std::string& label, const std::string& url);
NavigationHandler make_tab_handler(App& app, const std::string& label);
// Navigation handler of the profile tab.
bool profile_hook(App& app, const std::string& url);

// Evaluates a script in the main web view; does nothing without one. The result is discarded.
void eval_main(App& app, const std::string& script);
// Evaluates a script in the web view `label` of the main window; does nothing without one.
void eval_in(App& app, const std::string& label, const std::string& script);

}  // namespace zindle
