// The script that answers an AI plan request in the fill engine. Each calls a page function only
// when the page has defined it, so a page without it ignores the call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zindle {

std::string ai_done_script(uint64_t id, std::string_view reply_json);

}  // namespace zindle
