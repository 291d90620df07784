// The plan cache: one file per cache key in fill-plans/, holding a plan that passed the page's
// checks. It has no expiry and no eviction; anything that could change the plan changes the key.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "ai_plan/config.h"
#include "host/host.h"

namespace zindle::ai_plan {

// 32 lower-case hexadecimal characters: the start of the SHA-256 over the page's host, the
// outline fingerprint, the profile structure, the channel and model, and the planner
// instructions' digest, each ended by a line feed.
std::string cache_key(const std::string& host, const std::string& fp, const nlohmann::json& schema,
                      const Cfg& cfg);

// Where the entry for `key` lives; nullopt when the app-data directory is unknown.
std::optional<std::string> cache_path(Host& host, const std::string& key);

// The model name an entry keeps: `model` when it is 1 to 60 printable ASCII characters without
// blanks, else the configured model. The name comes from the page, so only a plain identifier
// is taken from it.
std::string cached_model(const nlohmann::json* model, const Cfg& cfg);

// Replaces the entry with {model, plan, ts}, atomically and privately. Failures are ignored.
void cache_put(const std::string& path, const nlohmann::json& plan, const std::string& model,
               int64_t ts);

struct CacheHit {
  std::string text;  // the plan as compact JSON; "null" when the entry has none
  std::string model;
};
// The entry, or nullopt for a missing, unreadable or unparsable file.
std::optional<CacheHit> cache_read(const std::string& path, const Cfg& cfg);

}  // namespace zindle::ai_plan
