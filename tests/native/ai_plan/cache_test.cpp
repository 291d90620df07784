#include "ai_plan/cache.h"

#include <gtest/gtest.h>

#include <string>

#include "ai_fixture.h"
#include "ai_plan/config.h"
#include "ai_plan/limits.h"
#include "ai_plan/proxy.h"
#include "main/shell/bridge.h"
#include "tabs/tabs.h"

namespace zindle {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using namespace testing;

using CacheTest = AiFixture;

// Turns a plan request into a cache-put op that carries the plan to store. The model key is added
// only when one is given, so a put without it shows what a stored entry answers with no model of
// its own.
json cache_put(json request, json plan, const std::optional<std::string>& model = std::nullopt) {
  request["op"] = "cache-put";
  request["plan"] = std::move(plan);
  if (model) request["model"] = *model;
  return request;
}

// A minimal plan with one field that fills f2 from the education school key; a cache hit must give
// back its dump byte for byte as the answer's text.
const json PLAN = {{"lists", json::array()},
                   {"expand", json::array()},
                   {"fields", {{{"ref", "f2"}, {"op", "fill"}, {"src", "education[0].school"}}}}};

// The server's answer reaches the page with its accounting, and its body carried only the
// outline and the schema (and the repair information): host, fingerprint and switches stay here.
TEST_F(CacheTest, ServerPlanIsAnsweredAndAccounted) {
  // A nocache of false reads the cache like no nocache at all; here nothing is stored yet, so the
  // request goes to the server.
  json request = plan_request();
  request["nocache"] = false;
  json answer = run(request);
  ASSERT_EQ(answer["ok"], true) << answer;
  EXPECT_EQ(answer["cached"], false);
  EXPECT_EQ(answer["model"], "standin-rules");
  json plan = json::parse(answer["text"].get<std::string>());
  EXPECT_EQ(plan["fields"][1],
            (json{{"ref", "f2"}, {"op", "fill"}, {"src", "education[0].school"}}));
  EXPECT_GT(answer["usage"]["in"].get<int>(), 0);
  EXPECT_TRUE(answer["ms"].is_number_integer());

  request["repair"] = {{"prev", "{}"}, {"errors", {"未知字段 f9"}}};
  ASSERT_EQ(run(request)["ok"], true);
  auto sent = events("fill-plan");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0]["body"],
            (json{{"outline", request["outline"]}, {"schema", request["schema"]}}));
  EXPECT_EQ(sent[1]["body"], (json{{"outline", request["outline"]},
                                   {"repair", request["repair"]},
                                   {"schema", request["schema"]}}));
}

// Each Case is a body forced on a 200 answer, with the model and usage the page must see. Traced:
// no model gives "server"; a 100-character name is cut to 60; a negative hit and a fractional out
// become 0 while the integer 10 stays; a non-string model and a usage that is a list fall back to
// "server" and zeros.
TEST_F(CacheTest, ModelNamesAndTokenCountsAreReadCautiously) {
  struct Case {
    std::string body;
    std::string model;
    json usage;
  };
  const std::string hundred(100, 'm');
  const Case cases[] = {
      {R"({"plan":{}})", "server", {{"in", 0}, {"hit", 0}, {"out", 0}}},
      {json{{"plan", json::object()}, {"model", hundred}}.dump(),
       hundred.substr(0, 60),
       {{"in", 0}, {"hit", 0}, {"out", 0}}},
      {R"({"plan":{},"model":"a model","usage":{"in":10,"hit":-1,"out":2.5}})",
       "a model",
       {{"in", 10}, {"hit", 0}, {"out", 0}}},
      {R"({"plan":{},"model":7,"usage":[1]})", "server", {{"in", 0}, {"hit", 0}, {"out", 0}}},
  };
  for (const auto& c : cases) {
    force("plan", {{"status", 200}, {"body", c.body}});
    json answer = run(plan_request());
    EXPECT_EQ(answer["model"], c.model) << c.body;
    EXPECT_EQ(answer["usage"], c.usage) << c.body;
    EXPECT_EQ(answer["text"], "{}");
  }
  // With every count at zero the cost is 0, and it dumps as the float 0.0, not the integer 0.
  EXPECT_EQ(run(plan_request())["cost_cny"].dump(), "0.0");
  // A model name with a space is passed on, but never kept in the cache.
  ASSERT_EQ(run(cache_put(plan_request(), PLAN, "a model"))["ok"], true);
  EXPECT_EQ(run(plan_request())["model"], "deepseek-flash");
}

// A put answers only {"ok":true}. Its file is named by cache_key over host, fingerprint, schema
// and a default Cfg, holds model, plan and the wall clock's seconds as ts, has mode 0600 in a 0700
// directory, and adds no usage line.
TEST_F(CacheTest, StoredPlansAnswerWithoutTheServerOrTheRateLimit) {
  ASSERT_EQ(run(cache_put(plan_request(), PLAN, "m-1")), (json{{"ok", true}}));
  std::string key =
      ai_plan::cache_key("jobs.example", "0123456789abcdef", plan_request()["schema"], Cfg{});
  std::string file = data_dir + "/fill-plans/" + key + ".json";
  EXPECT_EQ(read_text(file), R"({"model":"m-1","plan":)" + PLAN.dump() + R"(,"ts":1704196800})");
  EXPECT_EQ(mode_of(file), 0600u);
  EXPECT_EQ(mode_of(data_dir + "/fill-plans"), 0700u);
  EXPECT_TRUE(usage_lines().empty());

  // Every plan call of the window used up, one a second: hits are still answered.
  const auto first_call = clock;
  // PLAN_LIMIT misses under the fingerprints "ff0", "ff1" and so on, one second apart on the
  // steady clock, so every plan call of the window is used up.
  for (size_t i = 0; i < ai_plan::PLAN_LIMIT; ++i) {
    json miss = plan_request("ff" + std::to_string(i));
    ASSERT_EQ(run(miss)["ok"], true) << i;
    clock += 1s;
  }
  json other_outline = plan_request();
  // Without f1 the outline differs, but host, fingerprint and schema do not, so the key and the
  // hit stay the same.
  other_outline["outline"]["fields"].erase(0);  // same fingerprint: the same entry
  for (int i = 0; i < 3; ++i) {
    json hit = run(other_outline);
    EXPECT_EQ(hit, (json{{"ok", true},
                         {"cached", true},
                         {"text", PLAN.dump()},
                         {"model", "m-1"},
                         {"usage", {{"in", 0}, {"hit", 0}, {"out", 0}}},
                         {"cost_cny", 0.0}}));
  }
  // Hits never reach the server: only the limit's misses were recorded. The last usage line is the
  // third hit's: cached, zero tokens, the stored model, the wall clock's ts.
  EXPECT_EQ(events("fill-plan").size(), ai_plan::PLAN_LIMIT);
  EXPECT_EQ(read_text(usage_file()).substr(read_text(usage_file()).rfind('{')),
            R"({"cached":true,"cost_cny":0.0,"fp":"0123456789abcdef","host":"jobs.example",)"
            R"("in":0,"model":"m-1","ok":true,"out":0,"ts":1704196800})"
            "\n");

  // Past the limit, repair and no-cache requests go to the rate limit and are refused; a
  // no-cache that is false still reads the cache.
  json repair = plan_request();
  // Any repair key, even null, skips the cache and counts against the plan limit.
  repair["repair"] = nullptr;
  EXPECT_EQ(run(repair)["msg"], "AI 调用太频繁，稍后再试");
  json nocache = plan_request();
  nocache["nocache"] = true;
  EXPECT_EQ(run(nocache)["msg"], "AI 调用太频繁，稍后再试");
  // Only a nocache of true skips the cache; the string "yes" reads it, and the stored plan
  // answers.
  nocache["nocache"] = "yes";
  EXPECT_EQ(run(nocache)["cached"], true);
  EXPECT_EQ(events("fill-plan").size(), ai_plan::PLAN_LIMIT);

  // The oldest call 600 seconds old: one call is allowed again.
  clock = first_call + 599s;
  EXPECT_EQ(run(plan_request("aa"))["msg"], "AI 调用太频繁，稍后再试");
  clock = first_call + 600s;
  EXPECT_EQ(run(plan_request("aa"))["ok"], true);
  EXPECT_EQ(run(plan_request("ab"))["msg"], "AI 调用太频繁，稍后再试");
}

// Every miss in this test goes to the server, since none of these variants has a stored entry.
TEST_F(CacheTest, AnythingThatCouldChangeThePlanChangesTheKey) {
  ASSERT_EQ(run(cache_put(plan_request(), PLAN))["ok"], true);
  EXPECT_EQ(run(plan_request())["cached"], true);
  json other_host = plan_request();
  other_host["host"] = "jobs2.example";
  json other_schema = plan_request();
  other_schema["schema"]["lists"]["education"]["count"] = 2;
  // One hex digit of the fingerprint, the host, or a list count changed from 1 to 2: each gives a
  // different key and a miss.
  for (const json& request : {plan_request("0123456789abcdee"), other_host, other_schema}) {
    EXPECT_EQ(run(request)["cached"], false) << request;
  }
  // The configured model is part of the key. Writing the default name back gives the key of Cfg{}
  // again, and the entry hits.
  write_cfg(R"({"model": "other-model"})");
  EXPECT_EQ(run(plan_request())["cached"], false);
  write_cfg(R"({"model": "deepseek-flash"})");
  EXPECT_EQ(run(plan_request())["cached"], true);

  // An entry that cannot be read is a miss; one without a plan answers "null" for the page
  // to reject.
  std::string key =
      ai_plan::cache_key("jobs.example", "0123456789abcdef", plan_request()["schema"], Cfg{});
  std::string file = data_dir + "/fill-plans/" + key + ".json";
  // A cut-off entry is a miss. An entry that parses but has no plan is still a hit whose text is
  // "null", and its model with a space is replaced by the configured one.
  write_text(file, R"({"model":"m","pla)");
  EXPECT_EQ(run(plan_request())["cached"], false);
  write_text(file, R"({"model":"has space","ts":1})");
  json hit = run(plan_request());
  EXPECT_EQ(hit["text"], "null");
  EXPECT_EQ(hit["model"], "deepseek-flash");
}

// STEP_LIMIT steps, with the clock moved 10 s after every 40th, so they sit in batches of 40 ten
// seconds apart.
TEST_F(CacheTest, StepsHaveTheirOwnLimit) {
  for (size_t i = 0; i < ai_plan::STEP_LIMIT; ++i) {
    ASSERT_EQ(run(step_request())["ok"], true) << i;
    if (i % 40 == 39) clock += 10s;
  }
  // Steps are refused with "step-rate", not with the plans' message.
  EXPECT_EQ(run(step_request())["msg"], "step-rate");
  EXPECT_EQ(run(plan_request())["ok"], true);  // plans are counted apart
  clock += 30s;                                // the first 40 are now 60 s old
  // Exactly the first batch of 40 has left the window, so 40 more are served and the 41st is
  // refused.
  for (int i = 0; i < 40; ++i) ASSERT_EQ(run(step_request())["ok"], true) << i;
  EXPECT_EQ(run(step_request())["msg"], "step-rate");
  EXPECT_EQ(events("fill-step").size(), ai_plan::STEP_LIMIT + 40);
  // One line per served step plus the one plan; refusals add nothing.
  EXPECT_EQ(usage_lines().size(), ai_plan::STEP_LIMIT + 40 + 1);  // refusals leave no line
}

// From the engine's request in a tab to its callback in that tab, on a worker thread; a hook
// frame with the same request runs nothing.
TEST_F(CacheTest, EngineRequestIsAnsweredInTheEngineWorldUnderItsId) {
  // open_tab makes "web-0". A hook URL reached by navigation is refused and starts no work, so the
  // engine world gets no script.
  open_tab(*app, "http://127.0.0.2/form");
  const std::string tab = "web-0";
  const std::string payload = "#" + percent_encode(step_request("phone").dump());
  EXPECT_FALSE(
      host.navigate(tab, "http://127.0.0.2/__desktop_hook__?action=ai-plan&id=1" + payload));
  app->workers.wait_idle();
  EXPECT_TRUE(host.engine_scripts(tab).empty());
  struct Case {
    std::string id;
    std::string prefix;
  };
  // How the id is read: a leading '+' (sent as %2B) is accepted, and the largest 64-bit unsigned
  // value passes through. One more than that, two pluses, a minus, a hex prefix or no id at all
  // give 0. Every answer is the identity-key failure, since the goal's key is "phone".
  const Case cases[] = {
      {"id=%2B42", "window.__zindleAiDone&&window.__zindleAiDone(42,"},
      {"id=18446744073709551615",
       "window.__zindleAiDone&&window.__zindleAiDone(18446744073709551615,"},
      {"id=18446744073709551616", "window.__zindleAiDone&&window.__zindleAiDone(0,"},
      {"id=++1", "window.__zindleAiDone&&window.__zindleAiDone(0,"},
      {"id=-1", "window.__zindleAiDone&&window.__zindleAiDone(0,"},
      {"id=0x10", "window.__zindleAiDone&&window.__zindleAiDone(0,"},
      {"x=1", "window.__zindleAiDone&&window.__zindleAiDone(0,"},
  };
  for (const auto& c : cases) {
    host.clear_scripts();
    // The answer is made on a worker thread; wait_idle lets its callback land before the check. It
    // goes only to the engine world, never to the page's scripts.
    EXPECT_TRUE(host.post_engine_message(tab, "action=ai-plan&" + c.id + payload));
    app->workers.wait_idle();
    auto scripts = host.engine_scripts(tab);
    ASSERT_EQ(scripts.size(), 1u) << c.id;
    EXPECT_EQ(scripts[0], c.prefix + R"({"msg":"identity-key","ok":false}))") << c.id;
    EXPECT_TRUE(host.scripts(tab).empty());
  }
}

TEST_F(CacheTest, SessionComesFromAViewOfTheServiceInTabOrder) {
  open_tab(*app, origin + "/account");
  host.set_url("main", "http://127.0.0.2/elsewhere");
  host.set_url("web-0", origin + "/account");
  host.cookies_for_url[origin + "/account"] = {
      {"a", "1"}, {"js_session", "tab"}, {"js_session", "2"}};
  EXPECT_EQ(ai_plan::site_session_cookie(*app, "127.0.0.1"), "js_session=tab");
  // With "main" on the service but without a js_session, the tab still answers; once "main" has
  // one, it wins, so "main" is asked before the tabs.
  host.set_url("main", origin + "/");
  host.cookies_for_url[origin + "/"] = {{"a", "1"}};
  EXPECT_EQ(ai_plan::site_session_cookie(*app, "127.0.0.1"), "js_session=tab");
  host.cookies_for_url[origin + "/"] = {{"js_session", "main"}};
  EXPECT_EQ(ai_plan::site_session_cookie(*app, "127.0.0.1"), "js_session=main");
  // No view on the host: no cookie at all.
  EXPECT_EQ(ai_plan::site_session_cookie(*app, "127.0.0.9"), std::nullopt);
}

}  // namespace
}  // namespace zindle
