// The AI fill configuration: whether AI planning is on, and with which settings. Read from disk on
// every request and every profile push; nothing is kept in memory.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/core.h"

namespace zindle {

// Used by the direct channel when fill-ai.json names no endpoint: a local OpenAI-style server.
inline constexpr const char* DIRECT_DEFAULT_BASE_URL = "http://127.0.0.1:8080/v1";

inline constexpr uint64_t TIMEOUT_S_MIN = 5, TIMEOUT_S_MAX = 300;
inline constexpr uint64_t MAX_TOKENS_MIN = 256, MAX_TOKENS_MAX = 16000;

struct Cfg {
  std::string channel = "proxy";
  std::string base_url = DIRECT_DEFAULT_BASE_URL;
  std::string model = "deepseek-flash";
  std::string api_key_env = "ZINDLE_FILL_AI_KEY";
  std::optional<std::string> api_key_file;
  // Prices in US dollars per million tokens, and yuan per dollar.
  double in_miss = 0.3;
  double in_hit = 0.006;
  double out = 1.2;
  double usd_cny = 7.1;
  uint64_t timeout_s = 100;
  uint64_t max_tokens = 6000;
  bool enabled = true;
};

// The record for the content of fill-ai.json. Every key is optional; a key of the wrong JSON
// type counts as absent, and a value that is not an object gives the defaults.
Cfg parse_cfg(const nlohmann::json& value);

// The configuration in force now, or nullopt when AI planning is off: ZINDLE_FILL_AI is "0", the
// user's switch is off, or fill-ai.json says `enabled: false`. An unreadable fill-ai.json means
// the defaults.
std::optional<Cfg> load_cfg(Core& app);

}  // namespace zindle
