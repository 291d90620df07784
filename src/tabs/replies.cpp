/*
 * Builds the guarded call that hands the tab payload JSON to the main page.
 */
#include "tabs/replies.h"

#include "core/replies.h"

namespace zindle {

std::string set_tabs_script(std::string_view payload_json) {
  return reply_call("window.__zindleSetTabs && window.__zindleSetTabs(", payload_json, ");");
}

}  // namespace zindle
