// JSON text read from files and pages.
#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zindle {

// Deeper nesting than this is refused: the library writes and copies values recursively, so a
// value nested a million levels deep (a few megabytes of brackets) would overflow the stack.
inline constexpr int MAX_JSON_DEPTH = 512;

// The value of a complete JSON text; nullopt when it is not JSON (this includes text that is
// not UTF-8) or nests deeper than MAX_JSON_DEPTH.
std::optional<nlohmann::json> parse_json(std::string_view text);

}  // namespace zindle
