/*
 * Builds the script that hands an AI plan result to the page, with the request id as its first
 * argument.
 */
#include "ai_plan/replies.h"

#include "core/replies.h"

namespace zindle {

std::string ai_done_script(uint64_t id, std::string_view reply_json) {
  std::string args = std::to_string(id) + ",";
  args.append(reply_json);
  return reply_call("window.__zindleAiDone&&window.__zindleAiDone(", args, ")");
}

}  // namespace zindle
