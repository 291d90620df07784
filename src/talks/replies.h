// The scripts the talk sync evaluates in the main page. Each calls a page function only when the
// page has defined it, so a page without it ignores the call.
#pragma once

#include <string>
#include <string_view>

namespace zindle {

std::string talks_push_script(std::string_view payload_json);
std::string talks_need_login_script(std::string_view site_root);
std::string talks_login_done_script();

}  // namespace zindle
