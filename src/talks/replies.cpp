/*
 * Builds the page scripts: reply_call puts the payload or site root inside a guarded call, the
 * push script then goes through escape_line_separators, and the login-done call is fixed text.
 */
#include "talks/replies.h"

#include "core/replies.h"

namespace zindle {

std::string talks_push_script(std::string_view payload_json) {
  return escape_line_separators(
      reply_call("window.__zindleTalksPush && window.__zindleTalksPush(", payload_json, ");"));
}

std::string talks_need_login_script(std::string_view site_root) {
  return reply_call("window.__zindleTalksNeedLogin && window.__zindleTalksNeedLogin('", site_root,
                    "');");
}

std::string talks_login_done_script() {
  return "window.__zindleTalksLoginDone && window.__zindleTalksLoginDone();";
}

}  // namespace zindle
