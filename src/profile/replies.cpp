/*
 * Builds the scripts evaluated in pages for the profile's delivery and actions. Each one wraps a
 * call to a page-defined window function around a JSON or word argument through reply_call.
 * fill_push_script chains the guarded fill bundle with fill_profile_script, which sets the AI flag
 * before set_profile_script hands over the profile, so the switch is in place when the profile
 * arrives.
 */
#include "profile/replies.h"

#include "core/replies.h"

namespace zindle {

std::string set_profile_script(std::string_view profile_json) {
  return reply_call("window.__zindleSetProfile&&window.__zindleSetProfile(", profile_json, ");");
}

std::string fill_push_script(std::string_view fill_bundle, bool ai_on,
                             std::string_view profile_json) {
  // The bundle runs only while window.__ZINDLE_FILL__ is unset. A repeat push into a page that
  // already ran it adds only the switch and the profile.
  return reply_call("if(!window.__ZINDLE_FILL__){", fill_bundle, "}") +
         fill_profile_script(ai_on, profile_json);
}

std::string fill_profile_script(bool ai_on, std::string_view profile_json) {
  std::string s = ai_on ? "window.__zindleAiOn=true;" : "window.__zindleAiOn=false;";
  s += set_profile_script(profile_json);
  return s;
}

std::string fill_guard_probe_script() { return "window.__ZINDLE_FILL__===true?\"1\":\"0\""; }

std::string profile_saved_script(bool ok) {
  return reply_call("window.__zindleProfileSaved && window.__zindleProfileSaved('", reply_word(ok),
                    "');");
}

std::string settings_script(std::string_view settings_json) {
  return reply_call("window.__zindleSettings&&window.__zindleSettings(", settings_json, ");");
}

std::string settings_saved_script(bool ok) {
  return reply_call("window.__zindleSettingsSaved&&window.__zindleSettingsSaved('", reply_word(ok),
                    "');");
}

}  // namespace zindle
