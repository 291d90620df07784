/*
 * Builds plan cache keys and stores one JSON entry per key under the app-data directory: a caller
 * makes the key with cache_key, turns it into a path with cache_path, then writes with cache_put
 * or looks up with cache_read, which passes the stored model name through cached_model.
 */
#include "ai_plan/cache.h"

#include "ai_plan/instructions.h"
#include "common/app_data.h"
#include "common/files.h"
#include "common/hash.h"
#include "common/json.h"

namespace zindle::ai_plan {
namespace {

constexpr const char* PLAN_DIR = "fill-plans";
constexpr size_t KEY_CHARS = 32;
constexpr size_t MODEL_MAX_CHARS = 60;

std::string compact(const nlohmann::json& value) {
  // Compact one-line dump in which invalid UTF-8 is replaced rather than thrown on; nlohmann
  // objects keep their keys sorted, so the same schema always gives the same text and the same
  // key.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string cache_key(const std::string& host, const std::string& fp, const nlohmann::json& schema,
                      const Cfg& cfg) {
  std::string text;
  for (const std::string& part :
       {host, fp, compact(schema), cfg.channel + ":" + cfg.model, planner_digest()}) {
    text += part;
    text += '\n';
  }
  return sha256_hex(text).substr(0, KEY_CHARS);
}

std::optional<std::string> cache_path(Host& host, const std::string& key) {
  return app_data_path(host, std::string(PLAN_DIR) + "/" + key + ".json");
}

std::string cached_model(const nlohmann::json* model, const Cfg& cfg) {
  if (model == nullptr || !model->is_string()) return cfg.model;
  const auto& name = model->get_ref<const std::string&>();
  if (name.empty() || name.size() > MODEL_MAX_CHARS) return cfg.model;
  for (char c : name) {
    // Every byte outside '!'..'~' fails here, the space and all non-ASCII bytes included, whether
    // char is signed or not, so "gpt 4" falls back to cfg.model.
    if (c < '!' || c > '~') return cfg.model;
  }
  return name;
}

void cache_put(const std::string& path, const nlohmann::json& plan, const std::string& model,
               int64_t ts) {
  // The parent directory has to exist before the atomic write; if it can't be made, nothing is
  // written.
  if (!make_dirs(path.substr(0, path.rfind('/'))).ok) return;
  nlohmann::json entry = {{"model", model}, {"plan", plan}, {"ts", ts}};
  static_cast<void>(write_file_atomic(path, compact(entry)));
}

std::optional<CacheHit> cache_read(const std::string& path, const Cfg& cfg) {
  auto text = read_file(path);
  if (!text) return std::nullopt;
  auto entry = parse_json(*text);
  if (!entry) return std::nullopt;
  const nlohmann::json* plan = nullptr;
  const nlohmann::json* model = nullptr;
  if (entry->is_object()) {
    if (auto it = entry->find("plan"); it != entry->end()) plan = &*it;
    if (auto it = entry->find("model"); it != entry->end()) model = &*it;
  }
  // A file that parses but is not an object, or has no plan, still counts as a hit, with text
  // "null" and the configured model.
  return CacheHit{plan ? compact(*plan) : "null", cached_model(model, cfg)};
}

}  // namespace zindle::ai_plan
