// The AI plan service: a tab's page sends a redacted form outline with the profile's structure
// (never a profile value), or one agent step; the service checks and bounds the request, answers
// plans from the plan cache when it can, rate-limits model calls, asks the service's server,
// accounts the cost in the usage log, and answers the page with one callback.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "ai_plan/limits.h"
#include "core/core.h"

namespace zindle::ai_plan {

inline constexpr size_t MAX_PAYLOAD_BYTES = 1'572'864;  // raw, still percent-encoded
inline constexpr size_t MAX_OUTLINE_FIELDS = 600;
inline constexpr size_t MAX_OUTLINE_BUTTONS = 100;
inline constexpr size_t MAX_PLAN_BYTES = 65'536;
inline constexpr size_t MAX_PLAN_STRING_CHARS = 64;
inline constexpr size_t MAX_STEP_BYTES = 16'384;
inline constexpr size_t MAX_STEP_HISTORY = 8;
inline constexpr size_t MAX_STEP_OPTIONS = 50;

// The hook's `id`: an unsigned 64-bit decimal with at most one leading "+"; anything else (an
// absent field, other characters, overflow) gives 0.
uint64_t parse_request_id(const std::string* text);

// Starts one worker thread that runs the request and answers the tab `label`; returns at once.
void handle(AiPlanState& app, const std::string& label, uint64_t id,
            std::optional<std::string> payload);

// The whole pipeline for one payload (the hook's fragment, still percent-encoded): always one
// result object, {ok: true, ...} or {ok: false, msg}.
nlohmann::json run(AiPlanState& app, const std::optional<std::string>& payload);

// Calls __zindleAiDone(id, result) in the fill engine's world of the tab; a closed tab or a
// missing window drops the answer.
void reply(Core& app, const std::string& label, uint64_t id, const nlohmann::json& result);

// The payload as text: %XX escapes decoded (a "%" without two hexadecimal digits stays, "+"
// stays), then read as UTF-8 with every ill-formed sequence replaced by U+FFFD.
std::string decode_payload(std::string_view raw);

// Keys of the user's identity and contact data and of the lists about other people: such a key
// never goes to the server in a step request. Surrounding Unicode white space and ASCII case do
// not matter.
bool is_identity_key(std::string_view key);

// Whether every string of the value, object keys included, has at most 64 characters.
bool short_strings(const nlohmann::json& value);

}  // namespace zindle::ai_plan
