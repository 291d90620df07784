/*
 * Turns fill-ai.json into a Cfg, starting from the struct's defaults and overwriting only keys of
 * the expected JSON type; load_cfg puts the environment switch and the user's setting in front of
 * that file.
 */
#include "ai_plan/config.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ai_plan/settings.h"
#include "common/app_data.h"

namespace zindle {
namespace {

void read_string(const nlohmann::json& obj, const char* key, std::string& field) {
  auto it = obj.find(key);
  if (it != obj.end() && it->is_string()) field = it->get<std::string>();
}

void read_number(const nlohmann::json& obj, const char* key, double& field) {
  auto it = obj.find(key);
  if (it != obj.end() && it->is_number()) field = it->get<double>();
}

// Only a non-negative integer counts; it is then clamped into [lo, hi].
void read_count(const nlohmann::json& obj, const char* key, uint64_t lo, uint64_t hi,
                uint64_t& field) {
  auto it = obj.find(key);
  // is_number_unsigned holds only for non-negative integers: 30 is taken, while -5 and 30.5 are
  // ignored. A timeout_s of 1 becomes 5, and 1000 becomes 300.
  if (it != obj.end() && it->is_number_unsigned()) field = std::clamp(it->get<uint64_t>(), lo, hi);
}

}  // namespace

Cfg parse_cfg(const nlohmann::json& value) {
  Cfg cfg;
  if (!value.is_object()) return cfg;
  read_string(value, "channel", cfg.channel);
  read_string(value, "base_url", cfg.base_url);
  read_string(value, "model", cfg.model);
  read_string(value, "api_key_env", cfg.api_key_env);
  if (auto it = value.find("api_key_file"); it != value.end() && it->is_string()) {
    cfg.api_key_file = it->get<std::string>();
  }
  // Prices are read only from a nested price object; a top-level in_miss or out is ignored.
  if (auto price = value.find("price"); price != value.end() && price->is_object()) {
    read_number(*price, "in_miss", cfg.in_miss);
    read_number(*price, "in_hit", cfg.in_hit);
    read_number(*price, "out", cfg.out);
    read_number(*price, "usd_cny", cfg.usd_cny);
  }
  read_count(value, "timeout_s", TIMEOUT_S_MIN, TIMEOUT_S_MAX, cfg.timeout_s);
  read_count(value, "max_tokens", MAX_TOKENS_MIN, MAX_TOKENS_MAX, cfg.max_tokens);
  if (auto it = value.find("enabled"); it != value.end() && it->is_boolean()) {
    cfg.enabled = it->get<bool>();
  }
  return cfg;
}

std::optional<Cfg> load_cfg(Core& app) {
  const char* env = std::getenv("ZINDLE_FILL_AI");
  // Only the exact value "0" turns planning off here; any other value leaves the decision to the
  // setting and the file.
  if (env != nullptr && std::strcmp(env, "0") == 0) return std::nullopt;
  // An unset switch (nullopt) falls through to the file; only an explicit off stops here.
  if (auto on = settings_fill_ai(app); on && !*on) return std::nullopt;
  auto value = read_app_json(app.host, "fill-ai.json");
  if (!value) return Cfg{};
  Cfg cfg = parse_cfg(*value);
  if (!cfg.enabled) return std::nullopt;
  return cfg;
}

}  // namespace zindle
