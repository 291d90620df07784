#include "ai_plan/service.h"

#include <gtest/gtest.h>

#include <string>

#include "../loopback_server.h"
#include "ai_fixture.h"
#include "ai_plan/proxy.h"
#include "main/shell/bridge.h"

namespace zindle {
namespace {

using nlohmann::json;
using namespace testing;

using ServiceTest = AiFixture;

// A request that each check of the pipeline refuses, with the answer it gets. None of them
// reaches the server or leaves a usage line.
TEST_F(ServiceTest, EachCheckRefusesItsMalformedRequest) {
  // with sets a value at a JSON pointer, making the path as needed, and without drops a top-level
  // key; both change a copy and return it.
  auto with = [](json request, const std::string& pointer, json value) {
    request[json::json_pointer(pointer)] = std::move(value);
    return request;
  };
  auto without = [](json request, const std::string& key) {
    request.erase(key);
    return request;
  };
  // One past each limit: 601 fields, 101 buttons, 9 history entries, 51 options.
  json fields601 = json::array(), buttons101 = json::array();
  for (int i = 0; i < 601; ++i) fields601.push_back({{"ref", "f"}, {"kind", "text"}});
  for (int i = 0; i < 101; ++i) buttons101.push_back({{"ref", "b"}, {"kind", "add"}});
  json history9 = json::array(), options51 = json::array();
  for (int i = 0; i < 9; ++i) history9.push_back({{"op", "open"}});
  for (int i = 0; i < 51; ++i) options51.push_back({{"id", i}, {"text", "x"}});
  // A cache-put with no plan at all.
  json put = with(plan_request(), "/op", "cache-put");

  struct Case {
    const char* why;
    std::optional<std::string> payload;  // raw fragment
    const char* msg;
  };
  // Each case breaks one part of an otherwise sound request. A missing fragment and text that is
  // no JSON both give bad-json; "[1]" parses, so it fails at the op. " Phone" with an ideographic
  // space is still caught as an identity key, so keys are trimmed and lower-cased before the
  // check. A fingerprint fails when over 32 characters, outside hex, or not a string; an outline
  // needs both lists. Strings and keys in a stored plan are capped at 64 characters.
  const Case cases[] = {
      {"no fragment", std::nullopt, "bad-json"},
      {"not JSON", "%7Bop", "bad-json"},
      {"no op", percent_encode(without(plan_request(), "op").dump()), "bad-op"},
      {"op in capitals", percent_encode(with(plan_request(), "/op", "PLAN").dump()), "bad-op"},
      {"not an object", percent_encode("[1]"), "bad-op"},
      // %FF is no UTF-8: it becomes U+FFFD inside the op's text, which then names no op.
      {"broken UTF-8", "%7B%22op%22%3A%22plan%FF%22%7D", "bad-op"},
      {"history of 9", percent_encode(with(step_request(), "/history", history9).dump()),
       "bad-step-shape"},
      {"51 options", percent_encode(with(step_request(), "/obs/options", options51).dump()),
       "bad-step-shape"},
      {"options not a list", percent_encode(with(step_request(), "/obs/options", "x").dump()),
       "bad-step-shape"},
      {"field not an object", percent_encode(with(step_request(), "/field", 1).dump()),
       "bad-step-shape"},
      {"step over 16 KiB",
       percent_encode(with(step_request(), "/field/pad", std::string(16'384, 'x')).dump()),
       "step-too-big"},
      {"phone in capitals", percent_encode(step_request(" Phone\u3000").dump()), "identity-key"},
      {"family list", percent_encode(step_request("family[0].name").dump()), "identity-key"},
      {"references", percent_encode(step_request("references").dump()), "identity-key"},
      {"empty host", percent_encode(with(plan_request(), "/host", "").dump()), "bad-host-or-fp"},
      {"host of 201", percent_encode(with(plan_request(), "/host", std::string(201, 'h')).dump()),
       "bad-host-or-fp"},
      {"fp of 33", percent_encode(with(plan_request(), "/fp", std::string(33, 'a')).dump()),
       "bad-host-or-fp"},
      {"fp beyond f", percent_encode(with(plan_request(), "/fp", "0123g").dump()),
       "bad-host-or-fp"},
      {"fp a number", percent_encode(with(plan_request(), "/fp", 12).dump()), "bad-host-or-fp"},
      {"no outline", percent_encode(without(plan_request(), "outline").dump()), "bad-outline"},
      {"buttons missing",
       percent_encode(with(plan_request(), "/outline", {{"fields", json::array()}}).dump()),
       "bad-outline"},
      {"601 fields", percent_encode(with(plan_request(), "/outline/fields", fields601).dump()),
       "outline-too-big"},
      {"101 buttons", percent_encode(with(plan_request(), "/outline/buttons", buttons101).dump()),
       "outline-too-big"},
      {"schema a list", percent_encode(with(plan_request(), "/schema", json::array()).dump()),
       "bad-schema"},
      {"put without plan", percent_encode(put.dump()), "no-plan"},
      {"plan a list", percent_encode(with(put, "/plan", json::array()).dump()), "bad-plan"},
      {"65-character string",
       percent_encode(with(put, "/plan", {{"fields", {std::string(65, 'x')}}}).dump()), "bad-plan"},
      {"65-character key", percent_encode(with(put, "/plan", {{std::string(65, 'k'), 1}}).dump()),
       "bad-plan"},
  };
  // Every refusal is exactly {"ok":false,"msg":...} with nothing else.
  for (const auto& c : cases) {
    json answer = ai_plan::run(*app, c.payload);
    EXPECT_EQ(answer, (json{{"ok", false}, {"msg", c.msg}})) << c.why;
  }
  // 1100 strings of 60 characters: none breaks the 64-character cap, yet the plan as a whole is
  // refused.
  json big_plan = {{"fields", json::array()}};
  for (int i = 0; i < 1100; ++i) big_plan["fields"].push_back(std::string(60, 'x'));
  EXPECT_EQ(run(with(put, "/plan", big_plan))["msg"], "bad-plan");

  EXPECT_TRUE(events("fill-plan").empty());
  EXPECT_TRUE(events("fill-step").empty());
  EXPECT_FALSE(std::filesystem::exists(usage_file()));
}

// The limits themselves pass: 600 fields and 100 buttons, an upper-case fingerprint, 8 history
// entries and 50 options, a key inside the education list, 64-character strings in a plan.
TEST_F(ServiceTest, RequestsAtTheLimitsAreServed) {
  // A 32-digit upper-case fingerprint passes: 32 is the most allowed, and case is not checked.
  json plan = plan_request("ABCDEF0123456789ABCDEF0123456789");
  json fields = json::array(), buttons = json::array();
  // 600 fields with distinct refs; the planner answers one plan field for each.
  for (int i = 0; i < 600; ++i)
    fields.push_back(
        {{"ref", "f" + std::to_string(i + 1)}, {"kind", "text"}, {"label", "x"}, {"sec", ""}});
  for (int i = 0; i < 100; ++i)
    buttons.push_back(
        {{"ref", "b" + std::to_string(i + 1)}, {"kind", "expand"}, {"text", "展开"}, {"sec", ""}});
  plan["outline"] = {{"fields", fields}, {"buttons", buttons}};
  json answer = run(plan);
  EXPECT_EQ(answer["ok"], true) << answer;
  EXPECT_EQ(json::parse(answer["text"].get<std::string>())["fields"].size(), 600u);

  // The request starts with one option, o1; the loop adds o2 to o50 for 50 in all, next to 8
  // history entries.
  json step = step_request("education[0].school");
  for (int i = 0; i < 8; ++i) step["history"].push_back({{"op", "type"}});
  for (int i = 1; i < 50; ++i)
    step["obs"]["options"].push_back({{"id", "o" + std::to_string(i + 1)}, {"text", "别的"}});
  answer = run(step);
  EXPECT_EQ(answer["ok"], true) << answer;
  EXPECT_EQ(json::parse(answer["text"].get<std::string>())["op"], "click_option");

  json put = plan_request();
  put["op"] = "cache-put";
  // A 64-character key holding a 64-character string and a 64-character Chinese string of 192
  // UTF-8 bytes: the cap counts characters, not bytes.
  put["plan"] = {{std::string(64, 'k'),
                  {std::string(64, 'v'),
                   "一二三四五六七八九十"
                   "一二三四五六七八九十"
                   "一二三四五六七八九十"
                   "一二三四五六七八九十"
                   "一二三四五六七八九十"
                   "一二三四五六七八九十"
                   "一二三四"}}};
  EXPECT_EQ(run(put), (json{{"ok", true}}));
  // The same object as a plan request, without its plan, hits: the put stored the entry under the
  // key of that host, fingerprint and schema.
  put["op"] = "plan";
  put.erase("plan");
  EXPECT_EQ(run(put)["cached"], true);
}

// The cap counts the fragment as it arrives, before percent-decoding. Raw spaces count one byte
// each, so padding to exactly MAX_PAYLOAD_BYTES passes the size check and fails later at the
// "phone" key; one more byte fails on size.
TEST_F(ServiceTest, PayloadSizeCountsTheRawFragment) {
  // Exactly 1.5 MiB raw (spaces are JSON white space and pass through undecoded): processed.
  std::string body = percent_encode(step_request("phone").dump());
  std::string exact = body + std::string(ai_plan::MAX_PAYLOAD_BYTES - body.size(), ' ');
  EXPECT_EQ(ai_plan::run(*app, exact)["msg"], "identity-key");
  EXPECT_EQ(ai_plan::run(*app, exact + " ")["msg"], "payload-too-big");
}

// Three switches, each of which alone turns off all three ops with the same answer.
TEST_F(ServiceTest, AiSwitchedOffAnswersEveryOp) {
  json put = plan_request();
  put["op"] = "cache-put";
  put["plan"] = json::object();
  auto all_off = [&](const char* why) {
    for (const json& request : {plan_request(), step_request(), put}) {
      EXPECT_EQ(run(request), (json{{"ok", false}, {"msg", "AI 未启用"}}))
          << why << " " << request["op"];
    }
  };
  {
    // Scoped, so the fixture's unset variable comes back before the next switch is tried.
    ScopedEnv off{"ZINDLE_FILL_AI", "0"};
    all_off("environment");
  }
  write_text(data_dir + "/settings.json", R"({"fill_ai": false})");
  all_off("switch");
  // The settings file goes before the configuration is written, so only one switch is off at a
  // time.
  std::filesystem::remove(data_dir + "/settings.json");
  write_cfg(R"({"enabled": false})");
  all_off("configuration");
  EXPECT_TRUE(events("fill-plan").empty());
  EXPECT_FALSE(std::filesystem::exists(usage_file()));
}

// Channel failures reach the page as their messages and each leaves one failure line.
TEST_F(ServiceTest, ServerAndChannelFailuresBecomeMessages) {
  struct Case {
    const char* why;
    json plan_answer;  // forced on the stand-in; null: its planner answers
    json step_answer;
    std::string msg;
    std::string step_msg;
  };
  // Each case forces both endpoints, either with a bare status or with status, body and type.
  // Traced: 401 gives the log-in message whatever the body; 404 says the endpoint is missing; 403
  // passes the server's "error" on, cut from 100 characters to 80; 429 gives a fixed message;
  // other statuses name their number; a 2xx answer that is not JSON, or whose plan is not an
  // object, or a step with no action, each has its own message.
  const std::string long_error(100, 'e');
  const Case cases[] = {
      {"401 with error",
       {{"status", 401}, {"body", R"({"error":"expired"})"}},
       401,
       "请先在主窗口登录 Zindle",
       "请先在主窗口登录 Zindle"},
      {"404", 404, 404, "服务器还没有 AI 填写计划接口", "服务器还没有 AI 填写计划接口"},
      {"403 with error",
       {{"status", 403}, {"body", json{{"error", long_error}}.dump()}},
       {{"status", 403}, {"body", R"({"error":"额度不足"})"}},
       std::string(80, 'e'),
       "额度不足"},
      {"429 empty",
       {{"status", 429}, {"body", ""}},
       429,
       "AI 填写次数用完了或太频繁，稍后再试",
       "AI 填写次数用完了或太频繁，稍后再试"},
      {"500 HTML",
       {{"status", 500}, {"body", "<h1>oops</h1>"}, {"type", "text/html"}},
       502,
       "服务器 HTTP 500",
       "服务器 HTTP 502"},
      {"2xx not JSON",
       {{"status", 200}, {"body", "<html>"}, {"type", "text/html"}},
       {{"status", 200}, {"body", "plain"}, {"type", "text/plain"}},
       "服务器返回的不是 JSON",
       "服务器返回的不是 JSON"},
      {"no plan or action",
       {{"status", 200}, {"body", R"({"plan":[1],"model":"m"})"}},
       {{"status", 200}, {"body", R"({"plan":{}})"}},
       "服务器回复里没有计划",
       "服务器回复里没有动作"},
  };
  // Each failing plan and step leaves one line, whose err is the page's message; the plan's line
  // names the default model and the step's has op "step".
  size_t lines = 0;
  for (const auto& c : cases) {
    force("plan", c.plan_answer);
    force("step", c.step_answer);
    EXPECT_EQ(run(plan_request()), (json{{"ok", false}, {"msg", c.msg}})) << c.why;
    EXPECT_EQ(run(step_request()), (json{{"ok", false}, {"msg", c.step_msg}})) << c.why;
    lines += 2;
    auto log = usage_lines();
    ASSERT_EQ(log.size(), lines) << c.why;
    EXPECT_EQ(log[lines - 2]["err"], c.msg);
    EXPECT_EQ(log[lines - 2]["model"], "deepseek-flash");
    EXPECT_EQ(log[lines - 1]["err"], c.step_msg);
    EXPECT_EQ(log[lines - 1]["op"], "step");
  }
}

TEST_F(ServiceTest, NoSessionNoServerAndOtherChannelsFailBeforeTheNetwork) {
  // A jar without js_session is no session: both ops fail with the log-in message before the
  // network, and log_in puts the session back.
  host.cookie_jar = {{"other", "x"}};
  EXPECT_EQ(run(plan_request())["msg"], "请先在主窗口登录 Zindle");
  EXPECT_EQ(run(step_request())["msg"], "请先在主窗口登录 Zindle");
  log_in();

  write_cfg(R"({"channel": "direct"})");
  EXPECT_EQ(run(plan_request())["msg"], ai_plan::MSG_DIRECT_REFUSED);
  EXPECT_EQ(run(step_request())["msg"], ai_plan::MSG_DIRECT_REFUSED);
  write_cfg(R"({"channel": ""})");
  // The unknown channel's name ends the message; an empty name leaves only the trailing space.
  EXPECT_EQ(run(plan_request())["msg"], "未知通道 ");
  EXPECT_TRUE(events("fill-plan").empty());
  EXPECT_TRUE(events("fill-step").empty());

  // Back to the default configuration. A second App on the same host shares the session and the
  // data directory, but its base URL points at a port nothing listens on.
  write_cfg("{}");
  // The same window and session, with a service that does not answer.
  BuildConfig silent = app->config;
  silent.base_url = "http://127.0.0.1:" + std::to_string(unused_port());
  App elsewhere(host, silent);
  elsewhere.now = app->now;
  EXPECT_EQ(ai_plan::run(elsewhere, percent_encode(plan_request().dump()))["msg"], "连不上服务器");

  // Six lines: two for no session, two for "direct", one for the empty channel, one for the
  // unreachable service; the channel is recorded as configured.
  auto log = usage_lines();
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[2]["channel"], "direct");
  EXPECT_EQ(log[4]["channel"], "");
  EXPECT_EQ(log[5]["err"], "连不上服务器");
}

}  // namespace
}  // namespace zindle
