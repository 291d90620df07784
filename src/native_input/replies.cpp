/*
 * Builds the page call that reports a native request's result.
 */
#include "native_input/replies.h"

#include "core/replies.h"

namespace zindle {

std::string native_done_script(uint64_t id, bool ok, std::string_view message_json) {
  std::string args = std::to_string(id) + "," + reply_boolean(ok) + ",";
  // message_json is appended unchanged, so it must already be JSON text.
  args.append(message_json);
  return reply_call("window.__zindleNativeDone&&window.__zindleNativeDone(", args, ")");
}

}  // namespace zindle
