/*
 * Sends plan and step requests to the service's server and turns each reply into a ModelResult.
 * call_model and call_step build the request body from the caller's JSON and hand it to
 * call_server. That function checks the channel, borrows the js_session cookie from an open tab on
 * the service host, posts the JSON and passes a 2xx body to the matching reader. Any other status
 * becomes a short message through proxy_error.
 */
#include "ai_plan/proxy.h"

#include <chrono>
#include <mutex>
#include <vector>

#include "common/http.h"
#include "common/json.h"
#include "common/url.h"
#include "common/utf8.h"

namespace zindle::ai_plan {
namespace {

constexpr const char* PLAN_PATH = "/api/v1/fill/plan";
constexpr const char* STEP_PATH = "/api/v1/fill/step";
constexpr std::chrono::seconds STEP_TIMEOUT{20};
constexpr size_t MODEL_MAX_CHARS = 60;
constexpr size_t ERROR_MAX_CHARS = 80;

std::string head_chars(const std::string& text, size_t chars) {
  std::u32string decoded = utf8_decode(text);
  // Counts code points, not bytes, so a cut never splits a multi-byte character: an error of 100
  // Chinese characters keeps 80 of them, about 240 bytes. Text within the limit is returned as
  // given.
  if (decoded.size() <= chars) return text;
  return utf8_encode(std::u32string_view(decoded).substr(0, chars));
}

uint64_t count_of(const nlohmann::json& usage, const char* key) {
  auto it = usage.find(key);
  // A missing, negative or fractional count reads as 0.
  return it != usage.end() && it->is_number_unsigned() ? it->get<uint64_t>() : 0;
}

// `member` is "plan" or "action"; `missing` the message when the answer has no such object.
ModelResult read_reply(const std::string& body, const char* member, const char* missing) {
  ModelResult result;
  auto answer = parse_json(body);
  if (!answer) {
    result.msg = "服务器返回的不是 JSON";
    return result;
  }
  auto it = answer->is_object() ? answer->find(member) : answer->end();
  if (!answer->is_object() || it == answer->end() || !it->is_object()) {
    result.msg = missing;
    return result;
  }
  result.ok = true;
  // text is the member re-serialised as compact JSON, not the raw bytes of the body.
  result.text = it->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  auto model = answer->find("model");
  result.model = model != answer->end() && model->is_string()
                     ? head_chars(model->get<std::string>(), MODEL_MAX_CHARS)
                     : "server";
  if (auto usage = answer->find("usage"); usage != answer->end() && usage->is_object()) {
    result.usage = {count_of(*usage, "in"), count_of(*usage, "hit"), count_of(*usage, "out")};
  }
  return result;
}

ModelResult failure(std::string msg) {
  ModelResult result;
  result.msg = std::move(msg);
  return result;
}

using Reader = ModelResult (*)(const std::string&);

// The channel check, the cookie, the exchange and the reading of the answer, shared by plans
// and steps.
ModelResult call_server(Core& app, const Cfg& cfg, const std::string& path,
                        const nlohmann::json& body, std::chrono::milliseconds timeout,
                        Reader read) {
  // Both channel checks come before the cookie lookup and the network, so a refused or unknown
  // channel sends nothing.
  if (cfg.channel == "direct") return failure(MSG_DIRECT_REFUSED);
  if (cfg.channel != "proxy") return failure("未知通道 " + cfg.channel);
  auto cookie = site_session_cookie(app, app.config.service_host);
  // Without a tab on the service host that holds the session cookie, no request is made.
  if (!cookie) return failure(MSG_LOGIN);
  HttpRequest request;
  request.method = "POST";
  request.url = app.config.base_url + path;
  request.headers = {
      {"Cookie", *cookie}, {"Accept", "application/json"}, {"Content-Type", "application/json"}};
  request.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  request.timeout = timeout;
  HttpResponse response = http_send(request);
  if (!response.ok) return failure("连不上服务器");
  // Only a 2xx status carries an answer; anything else is a failure, never a plan.
  if (response.status < 200 || response.status > 299) {
    return failure(proxy_error(response.status, response.body));
  }
  return read(response.body);
}

}  // namespace

std::optional<std::string> site_session_cookie(Core& app, const std::string& host) {
  std::vector<std::string> labels;
  {
    // The tab order is copied under the lock, and the lock is released before the host is asked
    // for each tab's URL and cookies.
    std::lock_guard lock(app.tabs.order_mu);
    labels = app.tabs.order;
  }
  for (const auto& label : labels) {
    auto url = app.host.webview_url(label);
    if (!url) continue;
    auto parsed = parse_url(*url);
    // Only an exact host match counts; the first such tab in tab order that has a js_session
    // cookie wins.
    if (!parsed || parsed->host != host) continue;
    auto cookies = app.host.cookies(label, *url);
    if (!cookies) continue;
    for (const Cookie& c : *cookies) {
      if (c.name == "js_session") return "js_session=" + c.value;
    }
  }
  return std::nullopt;
}

std::string proxy_error(long status, const std::string& body) {
  // 401 and 404 get fixed messages whatever the body says. For other statuses, a non-empty error
  // string in a JSON body wins, cut to 80 characters: a 429 with {"error":"quota"} shows quota, a
  // 429 without one gets the rate message, and a bare 500 gets the HTTP status text.
  if (status == 401) return MSG_LOGIN;
  if (status == 404) return "服务器还没有 AI 填写计划接口";
  if (auto answer = parse_json(body); answer && answer->is_object()) {
    if (auto it = answer->find("error");
        it != answer->end() && it->is_string() && !it->get_ref<const std::string&>().empty()) {
      return head_chars(it->get<std::string>(), ERROR_MAX_CHARS);
    }
  }
  if (status == 429) return "AI 填写次数用完了或太频繁，稍后再试";
  return "服务器 HTTP " + std::to_string(status);
}

ModelResult proxy_reply(const std::string& body) {
  return read_reply(body, "plan", "服务器回复里没有计划");
}

ModelResult proxy_step_reply(const std::string& body) {
  return read_reply(body, "action", "服务器回复里没有动作");
}

ModelResult call_model(Core& app, const Cfg& cfg, const nlohmann::json& request) {
  // at throws if outline or schema is missing; repair is forwarded only when it is an object.
  nlohmann::json body = {{"outline", request.at("outline")}, {"schema", request.at("schema")}};
  if (auto repair = request.find("repair"); repair != request.end() && repair->is_object()) {
    body["repair"] = *repair;
  }
  return call_server(app, cfg, PLAN_PATH, body, std::chrono::seconds(cfg.timeout_s), proxy_reply);
}

ModelResult call_step(Core& app, const Cfg& cfg, const nlohmann::json& request) {
  nlohmann::json body = {{"field", request.at("field")},
                         {"goal", request.at("goal")},
                         {"obs", request.at("obs")},
                         {"history", request.at("history")}};
  // Steps use a fixed 20 s timeout instead of cfg.timeout_s.
  return call_server(app, cfg, STEP_PATH, body, STEP_TIMEOUT, proxy_step_reply);
}

}  // namespace zindle::ai_plan
