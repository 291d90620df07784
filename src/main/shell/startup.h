// Start-up: the main window with its web view on the service's website.
#pragma once

#include <optional>
#include <string>

#include "main/app.h"

namespace zindle {

inline constexpr unsigned WINDOW_BACKGROUND = 0xf5f5f7;

// The start URL: main_url_env when given (ZINDLE_MAIN_URL), else the service's base URL.
// nullopt with *error set when it is not an absolute URL.
std::optional<std::string> start_url(const App& app, const std::optional<std::string>& main_url_env,
                                     std::string* error);

// The main view's document handler: a document of the service's exact origin is shown; any
// other opens in a tab (behind the active one, as a page's request without the user's gesture
// does) and the main view keeps its page.
bool main_view_document(App& app, const std::string& url);

// Creates the main window and its web view and arms them. Returns the error that stops start-up.
HostResult setup(App& app, const std::optional<std::string>& main_url_env);

}  // namespace zindle
