// The "proxy" channel: plan and step requests go to the service's own server, which holds the
// model and its key, with the user's session on the service's site as the credential.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "ai_plan/config.h"
#include "ai_plan/usage.h"
#include "core/core.h"

namespace zindle::ai_plan {

inline constexpr const char* MSG_DIRECT_REFUSED =
    "direct 通道只在调试版可用（正式版经服务器生成，本机不存模型密钥）";
inline constexpr const char* MSG_LOGIN = "请先在主窗口登录 Zindle";

// What a channel answered: the plan or action as compact JSON text with the model and the token
// counts, or a failure message for the page and the usage log.
struct ModelResult {
  bool ok = false;
  std::string msg;
  std::string text;
  std::string model;
  TokenUsage usage;
};

// "js_session=<value>" from the first web view of the main window (in tab order) that shows a
// page of `host` and has that cookie; nullopt when none has.
std::optional<std::string> site_session_cookie(Core& app, const std::string& host);

// The page's message for a failed status (400 and above).
std::string proxy_error(long status, const std::string& body);
// A 2xx answer to a plan request, read: the object `plan`, `model` (else "server", at most 60
// characters) and `usage`.
ModelResult proxy_reply(const std::string& body);
// The same for a step request, whose answer carries `action`.
ModelResult proxy_step_reply(const std::string& body);

// A plan request on the configured channel: {outline, schema, repair when an object}.
ModelResult call_model(Core& app, const Cfg& cfg, const nlohmann::json& request);
// A step request on the configured channel: {field, goal, obs, history}.
ModelResult call_step(Core& app, const Cfg& cfg, const nlohmann::json& request);

}  // namespace zindle::ai_plan
