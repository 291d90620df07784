// Delivery of the profile to pages. The profile is read from its file for every delivery, so a
// saved change reaches every page at its next delivery.
#pragma once

#include <string>

#include "core/core.h"
#include "profile/state.h"

namespace zindle {

// The profile callback alone, in the page world of the web view `label`: the main view or a tab
// while it shows the service's page, or the profile tab.
void push_profile_only(Core& app, const std::string& label);
// AI switch and profile, in the fill engine's world of the web tab `label`, after the fill bundle
// (behind its guard) unless the page answers that it has run it already.
void push_profile_to(Core& app, const std::string& label);
// push_profile_to on the tab `label` once its page has settled after a navigation: 700 ms after
// the last of a burst of navigations; while a burst goes on, every 2 s as well. At most one
// delivery waits per tab, however many frames navigate.
void schedule_delivery(ProfileState& app, const std::string& label);
// The main web view, every open web tab, and the profile tab. The profile tab gets the profile
// callback alone: the fill bundle would replace the page's own __zindleSetProfile.
void push_profile(Core& app);

}  // namespace zindle
