// The scripts the native side evaluates in pages. Each calls a page function only when the page
// has defined it, so a page without it ignores the call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zindle {

std::string set_tabs_script(std::string_view payload_json);
std::string set_profile_script(std::string_view profile_json);
// Re-runs the fill bundle behind its guard, sets the AI switch, then delivers the profile.
std::string fill_push_script(std::string_view fill_bundle, bool ai_on,
                             std::string_view profile_json);
std::string profile_saved_script(bool ok);
std::string set_fullscreen_script(bool on);
std::string set_window_active_script(bool active);
std::string settings_script(std::string_view settings_json);
std::string settings_saved_script(bool ok);
std::string attach_script(std::string_view reply_json);
std::string attach_meta_script(std::string_view list_json);
std::string attach_data_script(std::string_view chunk_json);
// message_json is the message already encoded as a JSON string.
std::string native_done_script(uint64_t id, bool ok, std::string_view message_json);
std::string ai_done_script(uint64_t id, std::string_view reply_json);
std::string talks_push_script(std::string_view payload_json);
std::string talks_need_login_script(std::string_view site_root);
std::string talks_login_done_script();

// Replaces U+2028 and U+2029 by their \u escapes, for scripts that carry outside data.
std::string escape_line_separators(std::string_view script);

}  // namespace zindle
