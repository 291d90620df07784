// The scripts the profile's delivery and actions evaluate in pages. Each calls a page function only
// when the page has defined it, so a page without it ignores the call.
#pragma once

#include <string>
#include <string_view>

namespace zindle {

std::string set_profile_script(std::string_view profile_json);
// Re-runs the fill bundle behind its guard, sets the AI switch, then delivers the profile.
std::string fill_push_script(std::string_view fill_bundle, bool ai_on,
                             std::string_view profile_json);
// The AI switch and the profile alone, for a page that has the fill bundle already.
std::string fill_profile_script(bool ai_on, std::string_view profile_json);
// Evaluates to "1" when the fill bundle has run in the page's engine world, else "0".
std::string fill_guard_probe_script();
std::string profile_saved_script(bool ok);
std::string settings_script(std::string_view settings_json);
std::string settings_saved_script(bool ok);

}  // namespace zindle
