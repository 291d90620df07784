// Evaluating the program's scripts in the views: replies and deliveries go this way.
#pragma once

#include <string>

#include "core/core.h"

namespace zindle {

// Evaluates a script in the main web view's page world; does nothing without one. The result is
// discarded.
void eval_main(Core& app, const std::string& script);
// Evaluates a script in the page world of the web view `label` of the main window; does nothing
// without one.
void eval_in(Core& app, const std::string& label, const std::string& script);
// Evaluates a script that carries the user's data (profile, tabs, talks, attachments) in the page
// world of the view `label` while it shows the service's exact origin; the script runs only in a
// document of that origin. The profile tab, whose own page never navigates, gets it as it is.
void eval_for_service(Core& app, const std::string& label, const std::string& script);
// Evaluates a script in the fill engine's world of the tab `label`: every callback meant for the
// engine goes this way, out of the page's sight.
void eval_engine(Core& app, const std::string& label, const std::string& script);

}  // namespace zindle
