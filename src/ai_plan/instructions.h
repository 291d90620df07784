// The planner instructions: the text that fixes the plan format and the planning model's rules.
// The server keeps its own copy and the client never sends it; the client uses its digest as the
// version stamp of cached plans, so a changed text never answers from an old plan.
#pragma once

#include <string>
#include <string_view>

namespace zindle {

extern const std::string_view PLANNER_INSTRUCTIONS;

// The SHA-256 of PLANNER_INSTRUCTIONS, 64 lower-case hexadecimal characters.
const std::string& planner_digest();

}  // namespace zindle
