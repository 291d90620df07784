/*
 * Runs one AI page request on a worker thread. run decodes and parses the percent-encoded payload
 * and dispatches on `op` to step_request or plan_request, and reply evaluates the single result
 * object back in the tab. Plan requests pass shape checks, then the plan cache, then a rate limit
 * before the model. Step requests pass shape, size and identity-key checks, then their own rate
 * limit. Every model call goes through accounted_call, which writes one usage line whether the
 * call succeeds or fails, and a cache hit logs a zero-cost line of its own.
 */
#include "ai_plan/service.h"

#include <charconv>
#include <chrono>
#include <functional>

#include "ai_plan/cache.h"
#include "ai_plan/config.h"
#include "ai_plan/limits.h"
#include "ai_plan/proxy.h"
#include "ai_plan/replies.h"
#include "ai_plan/usage.h"
#include "common/json.h"
#include "common/utf8.h"
#include "core/eval.h"

namespace zindle::ai_plan {
namespace {

using nlohmann::json;

// Byte limits checked by host_and_fp_ok: a host of 1 to 200 bytes, and a fingerprint of 1 to 32
// hexadecimal digits.
constexpr size_t MAX_HOST_BYTES = 200;
constexpr size_t MAX_FP_BYTES = 32;

// One-line JSON with no indentation. Ill-formed UTF-8 in strings is replaced rather than making
// dump throw, so measuring a request or sending a result never raises here.
std::string compact(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

json failure(const std::string& msg) { return {{"ok", false}, {"msg", msg}}; }

// The member, or nullptr when the value is no object or lacks it.
const json* member(const json& value, const char* key) {
  if (!value.is_object()) return nullptr;
  auto it = value.find(key);
  return it == value.end() ? nullptr : &*it;
}

bool is_object_member(const json& value, const char* key) {
  const json* m = member(value, key);
  return m && m->is_object();
}

// Parsed JSON text is valid UTF-8: its characters are the bytes that do not continue one.
size_t char_count(const std::string& text) {
  size_t n = 0;
  // Example: "中文" is six bytes, four of them continuation bytes, so the count is 2.
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hex_value(char c) {
  // Only called after is_hex. OR-ing 0x20 lowercases an ASCII letter: 'B' becomes 'b', giving 'b'
  // - 'a' + 10 = 11.
  if (c <= '9') return c - '0';
  return (c | 0x20) - 'a' + 10;
}

// Unicode's White_Space characters.
bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

int64_t millis_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start)
      .count();
}

json usage_json(const TokenUsage& usage) {
  return {{"in", usage.in}, {"hit", usage.hit}, {"out", usage.out}};
}

// One call on the model channel, accounted: a usage line with the request's own members `tag`
// (and `on_success` when it worked), and the answer for the page. The stopwatch starts before
// the call, so the cookie lookup counts towards `ms`.
json accounted_call(Core& app, const Cfg& cfg, json tag, const json& on_success,
                    const std::function<ModelResult()>& call) {
  // The wall-clock parts are taken before the call as well, so the logged `ts` and the peak or
  // off-peak price both belong to the moment the call started.
  auto start = std::chrono::steady_clock::now();
  TimeParts time = now_parts(app.wall_now());
  ModelResult result = call();
  // Each later update overwrites equal keys, so `ts`, `channel` and the result members win over
  // anything of the same name in `tag` or `on_success`.
  json line = std::move(tag);
  line.update({{"ts", time.ts}, {"channel", cfg.channel}});
  // A failed call logs the configured model and the error, with no tokens, cost or duration, and
  // the page receives only the message.
  if (!result.ok) {
    line.update({{"model", cfg.model}, {"ok", false}, {"err", result.msg}});
    log_usage(app.host, line);
    return failure(result.msg);
  }
  int64_t ms = millis_since(start);
  double cost = cost_cny(cfg, result.usage, time.peak);
  line.update(on_success);
  line.update({{"model", result.model},
               {"in", result.usage.in},
               {"hit", result.usage.hit},
               {"out", result.usage.out},
               {"peak", time.peak},
               {"cost_cny", cost},
               {"ms", ms},
               {"ok", true}});
  log_usage(app.host, line);
  return {{"ok", true},
          {"text", result.text},
          {"model", result.model},
          {"usage", usage_json(result.usage)},
          {"cost_cny", cost},
          {"ms", ms}};
}

// --- steps ---------------------------------------------------------------------------------

bool step_shape_ok(const json& request) {
  // The three members must be JSON objects. `history` is required and may hold at most 8 entries.
  if (!is_object_member(request, "field") || !is_object_member(request, "goal") ||
      !is_object_member(request, "obs")) {
    return false;
  }
  const json* history = member(request, "history");
  if (!history || !history->is_array() || history->size() > MAX_STEP_HISTORY) return false;
  // `obs` is known to be an object here, so at() cannot throw. `options` may be absent, but when
  // present it must be an array of at most 50.
  const json* options = member(request.at("obs"), "options");
  return !options || (options->is_array() && options->size() <= MAX_STEP_OPTIONS);
}

json run_step(AiPlanState& app, const Cfg& cfg, const json& request) {
  // Steps are counted in their own window (ai_limits.steps), apart from plan calls.
  if (!rate_ok(app.ai_limits.steps, STEP_WINDOW, STEP_LIMIT, app.core.now())) {
    return failure("step-rate");
  }
  return accounted_call(app.core, cfg, {{"op", "step"}}, json::object(),
                        [&] { return call_step(app.core, cfg, request); });
}

json step_request(AiPlanState& app, const Cfg& cfg, const json& request) {
  // The checks run cheapest first and stop at the first failure. Only a request that passes all
  // three reaches the rate limit.
  if (!step_shape_ok(request)) return failure("bad-step-shape");
  // Measured on the compact dump, so whitespace in the sent payload does not count: the bound is
  // 16384 bytes of re-serialized JSON.
  if (compact(request).size() > MAX_STEP_BYTES) return failure("step-too-big");
  const json* key = member(request.at("goal"), "key");
  // Example: a goal key " Email " trims and lowercases to "email" and is refused before any model
  // call.
  if (is_identity_key(key && key->is_string() ? key->get_ref<const std::string&>() : "")) {
    return failure("identity-key");
  }
  return run_step(app, cfg, request);
}

// --- plans ---------------------------------------------------------------------------------

bool host_and_fp_ok(const json& request) {
  const json* host = member(request, "host");
  const json* fp = member(request, "fp");
  if (!host || !host->is_string() || !fp || !fp->is_string()) return false;
  const auto& h = host->get_ref<const std::string&>();
  const auto& f = fp->get_ref<const std::string&>();
  if (h.empty() || h.size() > MAX_HOST_BYTES || f.empty() || f.size() > MAX_FP_BYTES) {
    return false;
  }
  for (char c : f) {
    if (!is_hex(c)) return false;
  }
  return true;
}

// The first failed check of a plan or cache-put request, or nullptr.
const char* plan_request_error(const json& request, bool cache_put) {
  // The checks run in this order: host and fp, outline arrays, outline sizes, schema object, and
  // for a put the plan. The first failure names the error the page sees.
  if (!host_and_fp_ok(request)) return "bad-host-or-fp";
  const json* outline = member(request, "outline");
  const json* fields = outline ? member(*outline, "fields") : nullptr;
  const json* buttons = outline ? member(*outline, "buttons") : nullptr;
  // member() returns nullptr for a non-object outline, so that case lands here as well.
  if (!fields || !fields->is_array() || !buttons || !buttons->is_array()) return "bad-outline";
  if (fields->size() > MAX_OUTLINE_FIELDS || buttons->size() > MAX_OUTLINE_BUTTONS) {
    return "outline-too-big";
  }
  if (!is_object_member(request, "schema")) return "bad-schema";
  if (!cache_put) return nullptr;
  const json* plan = member(request, "plan");
  if (!plan) return "no-plan";
  // A put's plan must be an object of at most 65536 compact bytes, and every string and key in it
  // must have at most 64 characters.
  if (!plan->is_object() || compact(*plan).size() > MAX_PLAN_BYTES || !short_strings(*plan)) {
    return "bad-plan";
  }
  return nullptr;
}

// A cache hit costs nothing. Its log line records zero tokens, zero cost and `cached`, with no
// channel and no duration.
json plan_from_cache(Core& app, const json& request, const CacheHit& hit) {
  TimeParts time = now_parts(app.wall_now());
  log_usage(app.host, {{"ts", time.ts},
                       {"host", request.at("host")},
                       {"fp", request.at("fp")},
                       {"model", hit.model},
                       {"cached", true},
                       {"in", 0},
                       {"out", 0},
                       {"cost_cny", 0.0},
                       {"ok", true}});
  return {{"ok", true},         {"cached", true},          {"text", hit.text},
          {"model", hit.model}, {"usage", usage_json({})}, {"cost_cny", 0.0}};
}

json plan_from_model(AiPlanState& app, const Cfg& cfg, const json& request) {
  // Reached only on a cache miss, a repair or a nocache request. A call refused here writes no
  // usage line.
  if (!rate_ok(app.ai_limits.calls, PLAN_WINDOW, PLAN_LIMIT, app.core.now())) {
    return failure("AI 调用太频繁，稍后再试");
  }
  json answer =
      accounted_call(app.core, cfg, {{"host", request.at("host")}, {"fp", request.at("fp")}},
                     {{"cached", false}, {"repair", request.contains("repair")}},
                     [&] { return call_model(app.core, cfg, request); });
  // accounted_call does not set `cached` in the answer, so the flag is added here on success to
  // match the shape of plan_from_cache's answers.
  if (answer["ok"] == true) answer["cached"] = false;
  return answer;
}

json plan_request(AiPlanState& app, const Cfg& cfg, const json& request, bool cache_put) {
  if (const char* error = plan_request_error(request, cache_put)) return failure(error);
  // The key is built from host, fingerprint, schema and config, so a put and a later lookup with
  // the same four share one path.
  std::string key = cache_key(request.at("host").get<std::string>(),
                              request.at("fp").get<std::string>(), request.at("schema"), cfg);
  auto path = cache_path(app.core.host, key);
  if (cache_put) {
    // Without a cache path nothing is stored, and the put still answers ok.
    if (path) {
      ai_plan::cache_put(*path, request.at("plan"), cached_model(member(request, "model"), cfg),
                         now_parts(app.core.wall_now()).ts);
    }
    return {{"ok", true}};
  }
  const json* nocache = member(request, "nocache");
  // A repair request always goes to the model, as does one whose `nocache` is exactly true. Any
  // other nocache value leaves the cache in use.
  bool use_cache = path && !request.contains("repair") && !(nocache && *nocache == true);
  if (use_cache) {
    if (auto hit = cache_read(*path, cfg)) return plan_from_cache(app.core, request, *hit);
  }
  return plan_from_model(app, cfg, request);
}

}  // namespace

uint64_t parse_request_id(const std::string* text) {
  // Examples: "+42" gives 42. "42x" stops before the end and gives 0. "-1" and an overflowing
  // value make from_chars fail and give 0.
  if (!text) return 0;
  std::string_view s = *text;
  // Only one plus sign is stripped, so "++1" leaves "+1", which from_chars rejects.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  uint64_t value = 0;
  auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (s.empty() || error != std::errc{} || end != s.data() + s.size()) return 0;
  return value;
}

void handle(AiPlanState& app, const std::string& label, uint64_t id,
            std::optional<std::string> payload) {
  // label and payload are copied into the worker, while app is captured by reference, so the
  // AiPlanState must outlive every spawned request.
  app.core.workers.spawn([&app, label, id, payload = std::move(payload)] {
    reply(app.core, label, id, run(app, payload));
  });
}

json run(AiPlanState& app, const std::optional<std::string>& payload) {
  auto cfg = load_cfg(app.core);
  if (!cfg) return failure("AI 未启用");
  std::string_view raw = payload ? std::string_view(*payload) : std::string_view();
  // The limit applies to the still-encoded text, before decoding or parsing does any work.
  if (raw.size() > MAX_PAYLOAD_BYTES) return failure("payload-too-big");
  auto request = parse_json(decode_payload(raw));
  if (!request) return failure("bad-json");
  const json* op = member(*request, "op");
  // A missing or non-string `op` matches no name and ends as bad-op.
  std::string name = op && op->is_string() ? op->get<std::string>() : "";
  if (name == "step") return step_request(app, *cfg, *request);
  if (name == "plan" || name == "cache-put") {
    return plan_request(app, *cfg, *request, name == "cache-put");
  }
  return failure("bad-op");
}

void reply(Core& app, const std::string& label, uint64_t id, const json& result) {
  // ai_done_script places the compact result after the id, as the callback's second argument.
  eval_engine(app, label, ai_done_script(id, compact(result)));
}

std::string decode_payload(std::string_view raw) {
  std::string bytes;
  bytes.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    // `i + 2 < size` makes sure both digits exist. "%41" decodes to "A", while a trailing "%4" or
    // a "%zz" is copied as it is.
    if (raw[i] == '%' && i + 2 < raw.size() && is_hex(raw[i + 1]) && is_hex(raw[i + 2])) {
      bytes.push_back(static_cast<char>(hex_value(raw[i + 1]) * 16 + hex_value(raw[i + 2])));
      i += 2;
    } else {
      bytes.push_back(raw[i]);
    }
  }
  // Round-tripping through code points replaces ill-formed bytes, so the text parses as UTF-8 even
  // when a %XX escape produced a stray byte.
  return utf8_encode(utf8_decode(bytes));
}

bool is_identity_key(std::string_view key) {
  std::u32string chars = utf8_decode(key);
  size_t begin = 0, end = chars.size();
  while (begin < end && is_unicode_space(chars[begin])) ++begin;
  while (end > begin && is_unicode_space(chars[end - 1])) --end;
  std::string k = utf8_encode(std::u32string_view(chars).substr(begin, end - begin));
  // Only ASCII letters are folded, so the word lists below match only their ASCII spellings.
  for (char& c : k) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  static const char* const EXACT[] = {"qq",     "tel",    "name",    "phone",   "email",   "mobile",
                                      "idcard", "wechat", "id_card", "address", "passport"};
  for (const char* word : EXACT) {
    if (k == word) return true;
  }
  // The prefixes catch keys of related lists: "Family_Members" becomes "family_members" and
  // matches "family".
  for (const char* prefix : {"family", "emergency", "references"}) {
    if (k.starts_with(prefix)) return true;
  }
  return false;
}

bool short_strings(const json& value) {
  // Counts characters, not bytes: 64 Chinese characters pass although they take 192 bytes.
  if (value.is_string())
    return char_count(value.get_ref<const std::string&>()) <= MAX_PLAN_STRING_CHARS;
  if (value.is_array()) {
    for (const auto& element : value) {
      if (!short_strings(element)) return false;
    }
    return true;
  }
  if (value.is_object()) {
    for (const auto& [key, element] : value.items()) {
      if (char_count(key) > MAX_PLAN_STRING_CHARS || !short_strings(element)) return false;
    }
  }
  // Numbers, booleans and null hold no strings and pass.
  return true;
}

}  // namespace zindle::ai_plan
