// The script that answers a native input request in the fill engine. Each calls a page function
// only when the page has defined it, so a page without it ignores the call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zindle {

// message_json is the message already encoded as a JSON string.
std::string native_done_script(uint64_t id, bool ok, std::string_view message_json);

}  // namespace zindle
