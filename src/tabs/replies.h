// The scripts the tab operations evaluate in the main page. Each calls a page function only when
// the page has defined it, so a page without it ignores the call.
#pragma once

#include <string>
#include <string_view>

namespace zindle {

std::string set_tabs_script(std::string_view payload_json);

}  // namespace zindle
