// Delivery of the profile to pages. The profile is read from its file for every delivery.
#pragma once

#include <string>

#include "main/app.h"

namespace zindle {

// The profile callback alone, in the web view `label`.
void push_profile_only(App& app, const std::string& label);
// Fill bundle (behind its guard), AI switch and profile, in the tab `label`.
void push_profile_to(App& app, const std::string& label);
// The main web view and every open tab.
void push_profile(App& app);

}  // namespace zindle
