// The stand-in, started in-process on a free port and spoken to over HTTP the
// way the client and its pages speak to it.
#include <chrono>
#include <cstdio>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "planner.h"
#include "standin.h"

namespace {

using nlohmann::json;

const standin::Hosts HOSTS;  // 127.0.0.1, .2 and .3

// Returns today's UTC calendar day plus offset_days as YYYY-MM-DD, so it compares as a string with
// the first ten characters of a talk's xjhrq. An offset of 0 gives today and 31 gives the end of
// the client's window.
std::string iso_day(int offset_days) {
    const auto day = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()) +
                     std::chrono::days(offset_days);
    const std::chrono::year_month_day ymd{day};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return buf;
}

class StandinTest : public ::testing::Test {
protected:
    // Port 0 lets start pick one free port for all three hosts. The ASSERT stops the test and
    // prints the reason when start fails.
    void SetUp() override { ASSERT_TRUE(server.start(HOSTS, 0)) << server.error(); }
    void TearDown() override { server.stop(); }

    // A new client is built for every call, so each request uses its own connection.
    httplib::Client client(const std::string &host) { return httplib::Client(host, server.port()); }

    // Logs in on `host` through its form and returns the Cookie header value.
    std::string login(const std::string &host, const std::string &user = "demo") {
        auto c = client(host);
        auto res = c.Post("/login", httplib::Params{{"user", user}, {"password", "x"}});
        EXPECT_TRUE(res);
        if (!res) return "";
        EXPECT_EQ(res->status, 303);
        EXPECT_EQ(res->get_header_value("Location"), "/");
        const auto set_cookie = res->get_header_value("Set-Cookie");
        // rfind at position 0 checks only that the header starts with the cookie name.
        EXPECT_EQ(set_cookie.rfind("js_session=", 0), 0u) << set_cookie;
        // Keeps only name=value and drops the attributes, which is the form a browser sends back
        // in a Cookie header.
        return set_cookie.substr(0, set_cookie.find(';'));
    }

    // An empty cookie sends no Cookie header at all, which the server treats as having no session.
    httplib::Result post_json(const std::string &host, const std::string &path, const std::string &body,
                              const std::string &cookie) {
        auto c = client(host);
        httplib::Headers headers;
        if (!cookie.empty()) headers.emplace("Cookie", cookie);
        return c.Post(path.c_str(), headers, body, "application/json");
    }

    // On a failed request this returns an empty array, so the caller's own expectations fail
    // instead of a parse of a missing body.
    json events() {
        auto res = client(HOSTS.service).Get("/__standin/events");
        EXPECT_TRUE(res && res->status == 200);
        return res ? json::parse(res->body) : json::array();
    }

    // Keeps events of one kind in their logged order.
    json events_of(const std::string &kind) {
        json out = json::array();
        for (const auto &e : events()) {
            if (e["kind"] == kind) out.push_back(e);
        }
        return out;
    }

    standin::Standin server;
};

TEST_F(StandinTest, LoginSetsSessionCookieThatTheMainPageAndLogoutHonour) {
    auto c = client(HOSTS.service);
    // The user name carries markup so the main page can be checked for escaping, and no password
    // is sent.
    auto res = c.Post("/login", httplib::Params{{"user", "小明<b>"}});
    ASSERT_TRUE(res);
    const auto set_cookie = res->get_header_value("Set-Cookie");
    for (const char *attr : {"Path=/", "HttpOnly", "SameSite=Lax"}) {
        EXPECT_NE(set_cookie.find(attr), std::string::npos) << attr << " missing in " << set_cookie;
    }
    // The token lies between "js_session=" (11 characters) and the first ';'. For a 32-character
    // token the ';' is at index 43, so this takes substr(11, 32).
    const auto token = set_cookie.substr(std::string("js_session=").size(), set_cookie.find(';') - 11);
    EXPECT_EQ(token.size(), 32u);
    EXPECT_NE(login(HOSTS.service), "js_session=" + token) << "tokens must be fresh per log-in";

    const std::string cookie = "js_session=" + token;
    auto page = c.Get("/", httplib::Headers{{"Cookie", cookie}});
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("已登录"), std::string::npos);
    EXPECT_NE(page->body.find("小明&lt;b&gt;"), std::string::npos) << "user name must be escaped";
    EXPECT_NE(page->body.find("<title>Zindle</title>"), std::string::npos);
    // Without the cookie, the same page must show the logged-out text.
    auto anonymous = c.Get("/");
    ASSERT_TRUE(anonymous);
    EXPECT_NE(anonymous->body.find("未登录"), std::string::npos);

    auto out = c.Get("/logout", httplib::Headers{{"Cookie", cookie}});
    ASSERT_TRUE(out);
    EXPECT_NE(out->get_header_value("Set-Cookie").find("Max-Age=0"), std::string::npos);
    // Reusing the old cookie after logout gets 401. That shows the token was removed on the
    // server, not only expired in the browser.
    auto after = post_json(HOSTS.service, "/api/v1/fill/step", "{}", cookie);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 401) << "a logged-out token must not be accepted";
}

TEST_F(StandinTest, ServerEndpointsRefuseMissingLoginAndBadJson) {
    const std::string cookie = login(HOSTS.service);
    const std::string careers_cookie = login(HOSTS.careers);
    struct Case {
        const char *path;
        std::string cookie;
        const char *body;
        int status;
    };
    // Three groups of cases. No cookie, an unknown token, and a careers-site session on the
    // service API each get 401, since each site keeps its own Sessions. Malformed JSON gets 400.
    // So does well-formed JSON of the wrong shape, such as fields as an object, members as objects
    // where other types are expected, or an empty school.
    const Case cases[] = {
        {"/api/v1/fill/plan", "", "{}", 401},
        {"/api/v1/fill/step", "", "{}", 401},
        {"/api/v1/talks/import", "", "{}", 401},
        {"/api/v1/fill/plan", "js_session=0123456789abcdef0123456789abcdef", "{}", 401},
        {"/api/v1/talks/import", careers_cookie, "{}", 401},  // another site's session
        {"/api/v1/fill/plan", cookie, "not json", 400},
        {"/api/v1/fill/step", cookie, "{\"field\":", 400},
        {"/api/v1/talks/import", cookie, "[1,2]", 400},
        {"/api/v1/fill/plan", cookie, R"({"outline":{"fields":{}},"schema":{}})", 400},
        {"/api/v1/fill/step", cookie, R"({"field":{},"goal":{},"obs":{},"history":{}})", 400},
        {"/api/v1/talks/import", cookie, R"({"school":"","raw_records":[]})", 400},
    };
    // Besides the status, every refusal must be a JSON object with a string error.
    for (const auto &tc : cases) {
        auto res = post_json(HOSTS.service, tc.path, tc.body, tc.cookie);
        ASSERT_TRUE(res) << tc.path;
        EXPECT_EQ(res->status, tc.status) << tc.path << " " << tc.body;
        auto body = json::parse(res->body, nullptr, false);
        ASSERT_TRUE(body.is_object()) << res->body;
        EXPECT_TRUE(body["error"].is_string()) << res->body;
    }
}

TEST_F(StandinTest, PlanAnswersInThePlanShapeWithUsage) {
    const json request = {
        {"outline",
         {{"fields",
           {{{"ref", "f1"}, {"sec", "基本信息"}, {"label", "姓名"}, {"kind", "text"}},
            {{"ref", "f2"}, {"sec", "基本信息"}, {"label", "性别"}, {"kind", "radio"}, {"opts", {"男性", "女性"}}},
            {{"ref", "f3"}, {"sec", "教育经历"}, {"label", "学校名称"}, {"kind", "text"}, {"entry", 1}},
            {{"ref", "f4"}, {"sec", "教育经历"}, {"label", "学校名称"}, {"kind", "text"}, {"entry", 2}},
            {{"ref", "f5"}, {"sec", "家庭成员"}, {"label", "姓名"}, {"kind", "text"}},
            {{"ref", "f6"}, {"sec", "附件"}, {"label", "简历"}, {"kind", "file"}},
            {{"ref", "f7"}, {"sec", "其他"}, {"label", "为什么选择我们"}, {"kind", "textarea"}, {"q", 1}},
            {{"ref", "f8"}, {"sec", "其他"}, {"label", "推荐码"}, {"kind", "text"}}}},
          {"buttons",
           {{{"ref", "b1"}, {"kind", "add"}, {"text", "添加"}, {"sec", "教育经历"}},
            {{"ref", "b2"}, {"kind", "expand"}, {"text", "展开"}, {"sec", "更多"}}}}}},
        {"schema",
         {{"fields", {{"name", "text"}, {"gender", "enum:gender"}}},
          {"lists", {{"education", {{"count", 2}, {"keys", {{"school", "text"}}}}}}},
          {"enums", {{"gender", {"男", "女"}}}}}},
    };
    // The request mixes fields that match the schema, a repeated list entry, a field whose label
    // matches but whose section differs, a file, a question and an unknown label.
    auto res = post_json(HOSTS.service, "/api/v1/fill/plan", request.dump(), login(HOSTS.service));
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    const json reply = json::parse(res->body);
    EXPECT_EQ(reply["model"], "standin-rules");
    // usage must report unsigned integers for in, hit and out, and in must be above zero for a
    // non-empty request.
    for (const char *k : {"in", "hit", "out"}) {
        EXPECT_TRUE(reply["usage"][k].is_number_unsigned()) << k;
    }
    EXPECT_GT(reply["usage"]["in"].get<int>(), 0);
    const json &plan = reply["plan"];
    // The plan must hold exactly these three keys and no others.
    EXPECT_EQ(plan.size(), 3u) << "exactly lists, expand and fields";
    EXPECT_EQ(plan["lists"], json::parse(R"([{"list":"education","add":"b1"}])"));
    EXPECT_EQ(plan["expand"], json::parse(R"(["b2"])"));
    // The expected map sends each schema enum value to the radio option text it corresponds to. f4
    // (education entry 2) and f5 (same label as f1, another section) are expected to be skipped,
    // and f7 with q set goes to the user.
    const json expected_fields = json::parse(R"([
        {"ref":"f1","op":"fill","src":"name"},
        {"ref":"f2","op":"select","src":"gender","map":{"男":"男性","女":"女性"}},
        {"ref":"f3","op":"fill","src":"education[1].school"},
        {"ref":"f4","op":"skip"},
        {"ref":"f5","op":"skip"},
        {"ref":"f6","op":"skip"},
        {"ref":"f7","op":"ask_user"},
        {"ref":"f8","op":"skip"}])");
    EXPECT_EQ(plan["fields"], expected_fields);
}

// Calls make_step directly with no server. The cases cover exact versus containing matches, tags,
// salary and rank ranges, paging date panels, and the type, wait and retype sequence of suggestion
// boxes.
TEST(StandinPlanner, StepIsDecidedFromTheObservation) {
    struct Case {
        const char *name;
        const char *request;
        const char *action;
    };
    // Each expected action is compared by JSON equality, so an extra member such as semantic, or a
    // missing one, fails the case. In the suggestion cases a box gives up only after two failed
    // waits.
    const Case cases[] = {
        {"exact option wins over a longer one",
         R"({"goal":{"value":"北京"},"obs":{"options":[{"id":"o1","text":"北京市"},{"id":"o2","text":" 北京 "}]},"history":[]})",
         R"({"op":"click_option","id":"o2","text":" 北京 "})"},
        {"containing option",
         R"({"goal":{"value":"北京"},"obs":{"options":[{"id":"o1","text":"上海"},{"id":"o2","text":"北京市"}]},"history":[]})",
         R"({"op":"click_option","id":"o2","text":"北京市","semantic":true})"},
        {"value already shown", R"({"goal":{"value":"本科"},"obs":{"shown":"本 科","options":[]},"history":[]})",
         R"({"op":"done"})"},
        {"nothing open yet", R"({"goal":{"value":"本科"},"obs":{"options":[]},"history":[]})", R"({"op":"open"})"},
        {"opened and still nothing",
         R"({"goal":{"value":"本科"},"obs":{"options":[]},"history":[{"op":"open","ok":true}]})",
         R"({"op":"give_up","reason":"standin: 没有匹配的选项"})"},
        {"next multi item",
         R"({"goal":{"value":null,"items":["上海","杭州"],"done":["上海"]},"obs":{"options":[{"id":"o1","text":"上海"},{"id":"o2","text":"杭州"}]},"history":[]})",
         R"({"op":"click_option","id":"o2","text":"杭州"})"},
        {"no value", R"({"goal":{},"obs":{},"history":[]})", R"({"op":"give_up","reason":"standin: 没有目标值"})"},
        {"every item shown as a tag",
         R"({"field":{"kind":"multi_select"},"goal":{"value":null,"items":["上海","杭州"],"done":[]},"obs":{"tags":["上海","杭州"],"options":[]},"history":[]})",
         R"({"op":"done"})"},
        {"a salary in its range",
         R"({"field":{"kind":"range_select"},"goal":{"value":"18000"},"obs":{"options":[{"id":"o1","text":"8-15K"},{"id":"o2","text":"15-20K"},{"id":"o3","text":"20K以上"}]},"history":[]})",
         R"({"op":"click_option","id":"o2","text":"15-20K"})"},
        {"a rank in its range, never a money range",
         R"({"field":{"kind":"range_select"},"goal":{"value":"前8%"},"obs":{"options":[{"id":"o1","text":"5-10K"},{"id":"o2","text":"前5%"},{"id":"o3","text":"前10%"}]},"history":[]})",
         R"({"op":"click_option","id":"o3","text":"前10%"})"},
        {"a date panel on a later year pages back",
         R"({"field":{"kind":"date"},"goal":{"value":"1998-03"},"obs":{"panel_year":2024,"options":[{"id":"o1","text":"2024 年"},{"id":"o2","text":"一月"}]},"history":[]})",
         R"({"op":"click_pager","dir":"prev"})"},
        {"a year list without the year pages towards it",
         R"({"field":{"kind":"date"},"goal":{"value":"1998-03"},"obs":{"options":[{"id":"o1","text":"2000"},{"id":"o2","text":"2001"},{"id":"o3","text":"2002"}]},"history":[]})",
         R"({"op":"click_pager","dir":"prev"})"},
        {"the year in a year list",
         R"({"field":{"kind":"date"},"goal":{"value":"1998-03"},"obs":{"options":[{"id":"o1","text":"1997"},{"id":"o2","text":"1998"},{"id":"o3","text":"1999"}]},"history":[]})",
         R"({"op":"click_option","id":"o2","text":"1998"})"},
        {"the month once the panel shows the year",
         R"({"field":{"kind":"date"},"goal":{"value":"1998-03"},"obs":{"panel_year":1998,"options":[{"id":"o1","text":"1998 年"},{"id":"o2","text":"二月"},{"id":"o3","text":"三月"}]},"history":[]})",
         R"({"op":"click_option","id":"o3","text":"三月"})"},
        {"a date part by its number",
         R"({"field":{"kind":"date_part"},"goal":{"value":"8","part":"m"},"obs":{"options":[{"id":"o1","text":"7月"},{"id":"o2","text":"8月"}]},"history":[]})",
         R"({"op":"click_option","id":"o2","text":"8月"})"},
        {"a suggestion box holding the typed text has picked nothing yet",
         R"({"field":{"kind":"suggest"},"goal":{"value":"复旦大学"},"obs":{"input":"复旦大学","options":[{"id":"o1","text":"复旦大学"}]},"history":[{"op":"type","ok":true,"text":"复旦大学"}]})",
         R"({"op":"click_option","id":"o1","text":"复旦大学"})"},
        {"and is done once one was",
         R"({"field":{"kind":"suggest"},"goal":{"value":"复旦大学"},"obs":{"input":"复旦大学","options":[]},"history":[{"op":"click_option","ok":true,"text":"复旦大学"}]})",
         R"({"op":"done"})"},
        {"a suggestion box is typed into",
         R"({"field":{"kind":"suggest"},"goal":{"value":"复旦大学"},"obs":{"options":[]},"history":[]})",
         R"({"op":"type","text":"复旦大学"})"},
        {"then its suggestions are waited for",
         R"({"field":{"kind":"suggest"},"goal":{"value":"复旦大学"},"obs":{"options":[]},"history":[{"op":"type","ok":true,"text":"复旦大学"}]})",
         R"({"op":"wait_candidates"})"},
        {"none came: typed once more",
         R"({"field":{"kind":"suggest"},"goal":{"value":"复旦大学"},"obs":{"options":[]},"history":[{"op":"type","ok":true,"text":"复旦大学"},{"op":"wait_candidates","ok":false}]})",
         R"({"op":"type","text":"复旦大学"})"},
        {"none came twice",
         R"({"field":{"kind":"suggest"},"goal":{"value":"复旦大学"},"obs":{"options":[]},"history":[{"op":"type","ok":true,"text":"复旦大学"},{"op":"wait_candidates","ok":false},{"op":"type","ok":true,"text":"复旦大学"},{"op":"wait_candidates","ok":false}]})",
         R"({"op":"give_up","reason":"standin: 没有匹配的选项"})"},
        {"a province-prefixed tag counts for its city",
         R"({"field":{"kind":"multi_select"},"goal":{"value":null,"items":["上海","杭州"],"done":["上海","浙江杭州"]},"obs":{"tags":["上海","浙江杭州"],"options":[]},"history":[]})",
         R"({"op":"done"})"},
    };
    for (const auto &tc : cases) {
        EXPECT_EQ(standin::make_step(json::parse(tc.request)), json::parse(tc.action)) << tc.name;
    }
}

// Over HTTP, the step reply wraps the same kind of action in action, model and usage.
TEST_F(StandinTest, StepAnswersAnActionWithModelAndUsage) {
    const json request = {{"field", {{"label", "学历"}, {"kind", "select"}}},
                          {"goal", {{"key", "degree"}, {"value", "本科"}}},
                          {"obs", {{"options", {{{"id", "o1"}, {"text", "本科"}}}}}},
                          {"history", json::array()}};
    auto res = post_json(HOSTS.service, "/api/v1/fill/step", request.dump(), login(HOSTS.service));
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    const json reply = json::parse(res->body);
    EXPECT_EQ(reply["action"], json::parse(R"({"op":"click_option","id":"o1","text":"本科"})"));
    EXPECT_EQ(reply["model"], "standin-rules");
    EXPECT_TRUE(reply["usage"]["out"].is_number_unsigned());
}

TEST_F(StandinTest, TalkImportReportsUnchangedOnlyForTheSameRecordsOfTheSameSchool) {
    const std::string cookie = login(HOSTS.service);
    // Sends keep_days and use_llm as well, which the expected replies do not echo.
    auto import = [&](const std::string &school, const json &records) {
        const json body = {{"school", school}, {"raw_records", records}, {"keep_days", 30}, {"use_llm", true}};
        auto res = post_json(HOSTS.service, "/api/v1/talks/import", body.dump(), cookie);
        EXPECT_TRUE(res && res->status == 200);
        return res ? json::parse(res->body) : json();
    };
    const json two = json::parse(R"([{"xjhbh":"1"},{"xjhbh":"2"}])");
    const json three = json::parse(R"([{"xjhbh":"1"},{"xjhbh":"2"},{"xjhbh":"3"}])");
    // The first import for a school is counted; repeating the same records for the same school
    // reports unchanged.
    EXPECT_EQ(import("abc", two), json::parse(R"({"ok":true,"imported":2})"));
    EXPECT_EQ(import("abc", two), json::parse(R"({"unchanged":true})"));
    // Another school with identical records is imported again, because the digest is kept per
    // school.
    EXPECT_EQ(import("xyz", two), json::parse(R"({"ok":true,"imported":2})")) << "per school";
    EXPECT_EQ(import("abc", three), json::parse(R"({"ok":true,"imported":3})"));
    // Only the last import for a school is compared against: three records, then the earlier two,
    // counts as a change.
    EXPECT_EQ(import("abc", two), json::parse(R"({"ok":true,"imported":2})")) << "only the last import counts";

    // A reset posted to the employer host clears the shared import digests and event log, since
    // all hosts share one state.
    auto reset = client(HOSTS.employer).Post("/__standin/reset", "", "application/json");
    ASSERT_TRUE(reset && reset->status == 200);
    EXPECT_EQ(import("abc", two), json::parse(R"({"ok":true,"imported":2})")) << "reset forgets imports";
    // Only the import made after the reset is logged, which shows that the reset also emptied the
    // event log.
    const json logged = events_of("talks-import");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0]["data"], json::parse(R"({"school":"abc","records":2,"unchanged":false,"status":200})"));
}

TEST_F(StandinTest, ForcedModesOverrideEndpointsUntilCleared) {
    const std::string cookie = login(HOSTS.service);
    const std::string plan_body = R"({"outline":{"fields":[],"buttons":[]},"schema":{}})";
    // The mode endpoint is reached without a cookie; tests need no login to set modes.
    auto set_mode = [&](const std::string &body) {
        auto res = post_json(HOSTS.service, "/__standin/mode", body, "");
        EXPECT_TRUE(res);
        return res ? res->status : 0;
    };
    struct Case {
        const char *mode;
        const char *path;
        int status;
        const char *body;
    };
    // A bare status forces an empty body, while an object forces its body and, if given, its type.
    // The import case shows a forced 401 even with a valid session.
    const Case cases[] = {
        {R"({"plan":404})", "/api/v1/fill/plan", 404, ""},
        {R"({"plan":429})", "/api/v1/fill/plan", 429, ""},
        {R"({"plan":{"status":500,"body":"<h1>down</h1>","type":"text/html"}})", "/api/v1/fill/plan", 500,
         "<h1>down</h1>"},
        {R"({"step":{"status":403,"body":"{\"error\":\"额度用完\"}"}})", "/api/v1/fill/step", 403,
         R"({"error":"额度用完"})"},
        {R"({"import":401})", "/api/v1/talks/import", 401, ""},
    };
    for (const auto &tc : cases) {
        ASSERT_EQ(set_mode(tc.mode), 200) << tc.mode;
        // The same plan body goes to every endpoint; only the forced status and body are checked.
        auto res = post_json(HOSTS.service, tc.path, plan_body, cookie);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, tc.status) << tc.mode;
        EXPECT_EQ(res->body, tc.body) << tc.mode;
    }
    // Clearing plan leaves the step and import modes forced.
    ASSERT_EQ(set_mode(R"({"plan":null})"), 200);
    auto res = post_json(HOSTS.service, "/api/v1/fill/plan", plan_body, cookie);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << "null clears the forced status";

    // These are refused in turn: a string, status 99 (below 100), negative talks, an unknown key,
    // an array, non-JSON text, and a non-string body.
    for (const char *bad : {R"({"plan":"x"})", R"({"plan":99})", R"({"talks":-1})", R"({"bogus":1})", "[]", "x",
                            R"({"step":{"status":500,"body":1}})"}) {
        EXPECT_EQ(set_mode(bad), 400) << bad;
    }
    // Both keys of one update take effect together: step is unforced while plan becomes forced.
    EXPECT_EQ(set_mode(R"({"step":null,"plan":500})"), 200);
    auto step = post_json(HOSTS.service, "/api/v1/fill/step", "{}", cookie);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->status, 400) << "step is no longer forced, and {} lacks its members";
}

TEST_F(StandinTest, CareerCentreListNeedsItsOwnLoginAndPages) {
    const std::string path = "/v5-api/jyxt/wzsy/getZhXjhQtListAjax.zf";
    // Every list request sends the full form the client sends, with school code 10001 unless
    // another is given.
    auto list = [&](int current, const std::string &cookie, const std::string &xxdm = "10001") {
        const json body = {{"byzd4", ""}, {"current", current}, {"dwhydm", ""}, {"dwxzdm", ""},
                           {"size", 100},  {"xjhmc", ""},       {"xxdm", xxdm}};
        return post_json(HOSTS.careers, path, body.dump(), cookie);
    };

    // Neither no cookie nor the service's session counts as a careers log-in. Both get HTTP 200
    // with success false and code 4001.
    for (const std::string &cookie : {std::string(), login(HOSTS.service)}) {
        auto res = list(1, cookie);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        const json reply = json::parse(res->body);
        EXPECT_EQ(reply["success"], false);
        EXPECT_EQ(reply["code"], 4001) << "a code the client reads as log-in required";
    }

    const std::string cookie = login(HOSTS.careers);
    auto res = list(1, cookie);
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    json reply = json::parse(res->body);
    EXPECT_EQ(reply["success"], true);
    const json &records = reply["result"]["records"];
    // Without a talks mode the list holds Modes::DEFAULT_TALKS, which is 9.
    ASSERT_EQ(records.size(), 9u);
    EXPECT_EQ(reply["result"]["total"], 9);
    // Ascending dates from before today to past the client's 31-day window.
    std::string previous;
    for (const auto &r : records) {
        for (const char *k : {"xjhbh", "dwmc", "xjhrq", "xjhcdmc", "zbdz", "xjhmc"}) {
            EXPECT_TRUE(r[k].is_string()) << k;
        }
        const auto date = r["xjhrq"].get<std::string>();
        ASSERT_GE(date.size(), 10u);
        // ISO dates compare correctly as strings, so each record's date must not come before the
        // previous one.
        EXPECT_LE(previous, date);
        previous = date;
    }
    EXPECT_LT(records.front()["xjhrq"].get<std::string>().substr(0, 10), iso_day(0));
    EXPECT_GT(records.back()["xjhrq"].get<std::string>().substr(0, 10), iso_day(31));

    auto again = list(1, cookie);
    ASSERT_TRUE(again);
    EXPECT_EQ(json::parse(again->body)["result"]["records"], records) << "deterministic";

    // The mode is set through the careers host, and the list reads the same shared Modes.
    ASSERT_EQ(post_json(HOSTS.careers, "/__standin/mode", R"({"talks":250})", "")->status, 200);
    // For 250 talks and a page size of 100, the pages hold 100, 100 and 50 records, and page 4 is
    // past the end and empty.
    const size_t page_sizes[] = {100, 100, 50, 0};
    std::set<std::string> ids;
    for (int page = 1; page <= 4; ++page) {
        auto p = list(page, cookie);
        ASSERT_TRUE(p);
        const json r = json::parse(p->body)["result"];
        EXPECT_EQ(r["total"], 250);
        EXPECT_EQ(r["records"].size(), page_sizes[page - 1]) << "page " << page;
        for (const auto &rec : r["records"]) ids.insert(rec["xjhbh"].get<std::string>());
    }
    EXPECT_EQ(ids.size(), 250u) << "pages neither overlap nor skip";

    // Page 0, another school code and a non-JSON body each get HTTP 400.
    for (const auto &bad : {list(0, cookie), list(1, cookie, "1234"), post_json(HOSTS.careers, path, "x", cookie)}) {
        ASSERT_TRUE(bad);
        EXPECT_EQ(bad->status, 400);
    }
}

TEST_F(StandinTest, ExpiredSessionsEndEachSitesLoginAndTheListLogsWhichSessionsCame) {
    const std::string path = "/v5-api/jyxt/wzsy/getZhXjhQtListAjax.zf";
    const std::string body = R"({"current":1,"size":100,"xxdm":"10001"})";
    const std::string careers = login(HOSTS.careers);
    const std::string service = login(HOSTS.service);
    auto code_of = [&](const std::string &cookie) {
        auto res = post_json(HOSTS.careers, path, body, cookie);
        return res ? json::parse(res->body)["code"] : json();
    };
    // Both sites' cookies go in one header. The careers session is found among them, so the list
    // succeeds with code 0.
    EXPECT_EQ(code_of(careers + "; " + service), 0);
    // The list logs how many js_session values came (2 here) and whether one of them belongs to
    // the service.
    const json logged = events_of("careers-list").back()["data"];
    EXPECT_EQ(logged["sessions"], 2);
    EXPECT_EQ(logged["service_session"], true) << "the test can see a client that leaks the service's session";

    // Expiring on the careers host clears only the careers sessions. The careers cookie then gets
    // 4001, and the list log no longer sees a service session.
    ASSERT_EQ(client(HOSTS.careers).Post("/__standin/expire-sessions", "", "application/json")->status, 200);
    EXPECT_EQ(code_of(careers), 4001);
    EXPECT_EQ(events_of("careers-list").back()["data"]["service_session"], false);
    auto import = post_json(HOSTS.service, "/api/v1/talks/import", R"({"school":"s","raw_records":[]})", service);
    ASSERT_TRUE(import);
    EXPECT_EQ(import->status, 200) << "the service's own log-in is untouched";

    // Expiring on the service host ends the service's log-in, so the same import now gets 401. The
    // employer host has no sessions and refuses with 400.
    ASSERT_EQ(client(HOSTS.service).Post("/__standin/expire-sessions", "", "application/json")->status, 200);
    import = post_json(HOSTS.service, "/api/v1/talks/import", R"({"school":"s","raw_records":[]})", service);
    ASSERT_TRUE(import);
    EXPECT_EQ(import->status, 401);
    EXPECT_EQ(client(HOSTS.employer).Post("/__standin/expire-sessions", "", "application/json")->status, 400);
}

TEST_F(StandinTest, EventLogIsSharedByAllHostsAndRecordsHooksThatReachTheSite) {
    // The event is logged with the host it was posted to.
    auto res = post_json(HOSTS.employer, "/__standin/event", R"({"kind":"viewport","w":1280,"h":798})", "");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // A missing, empty or non-string kind, an array, or non-JSON text is refused with 400 and not
    // logged.
    for (const char *bad : {"{}", R"({"kind":""})", R"({"kind":3})", "[]", "nope"}) {
        auto r = post_json(HOSTS.service, "/__standin/event", bad, "");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 400) << bad;
    }
    // The client lets another host's management hook through to the network.
    auto hook = client(HOSTS.employer).Get("/__desktop_hook__?action=hello&action=close-tab&label=web-0");
    // A management hook that reaches a site answers 204 and is logged as hook-reached.
    ASSERT_TRUE(hook);
    EXPECT_EQ(hook->status, 204);

    const json all = events();
    // Only the two accepted requests are logged; the refused events left no trace.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]["host"], HOSTS.employer);
    EXPECT_EQ(all[0]["kind"], "viewport");
    // The logged data is the posted object without its kind.
    EXPECT_EQ(all[0]["data"], json::parse(R"({"w":1280,"h":798})"));
    EXPECT_TRUE(all[0]["t_ms"].is_number_integer());
    EXPECT_EQ(all[1]["kind"], "hook-reached");
    // The repeated action parameter keeps its last value, close-tab, because params_object lets
    // the last value win.
    EXPECT_EQ(all[1]["data"]["fields"], json::parse(R"({"action":"close-tab","label":"web-0"})"));

    // A reset through the careers host empties the log that every host writes to.
    ASSERT_EQ(client(HOSTS.careers).Post("/__standin/reset", "", "application/json")->status, 200);
    EXPECT_EQ(events(), json::array());
}

TEST_F(StandinTest, CommandsWaitForThePageOfTheirHostAndPathInOrder) {
    // A command names its page. A poll returns only its fields, without page.
    const std::string cmd1 = R"({"page":"/jobs/1","fields":{"action":"close-tab","label":"web-0"}})";
    const std::string cmd2 = R"({"page":"/jobs/1","fields":{"action":"open-tab","url":"http://x/"}})";
    for (const auto &cmd : {cmd1, cmd2}) {
        auto res = post_json(HOSTS.employer, "/__standin/command", cmd, "");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
    }
    auto poll = [&](const std::string &host, const std::string &page) {
        auto res = client(host).Get(("/__standin/command?page=" + page).c_str());
        EXPECT_TRUE(res);
        return res ? std::make_pair(res->status, res->body) : std::make_pair(0, std::string());
    };
    // A command waits on both host and path: the same path on another host, or another path on the
    // same host, gets 204.
    EXPECT_EQ(poll(HOSTS.service, "/jobs/1").first, 204) << "another host's page must not take it";
    EXPECT_EQ(poll(HOSTS.employer, "/jobs/2").first, 204) << "another path must not take it";
    const json expected1 = {{"fields", json::parse(cmd1)["fields"]}};
    const json expected2 = {{"fields", json::parse(cmd2)["fields"]}};
    // Commands come back in the order they were posted, and each only once.
    EXPECT_EQ(json::parse(poll(HOSTS.employer, "/jobs/1").second), expected1);
    EXPECT_EQ(json::parse(poll(HOSTS.employer, "/jobs/1").second), expected2);
    EXPECT_EQ(poll(HOSTS.employer, "/jobs/1").first, 204) << "each command is sent once";

    // Each of these is refused: a missing page, a page not starting with '/', fields as an array,
    // a non-string field value, and non-JSON text.
    for (const char *bad : {R"({"fields":{}})", R"({"page":"jobs/1","fields":{}})", R"({"page":"/","fields":[]})",
                            R"({"page":"/","fields":{"n":1}})", "x"}) {
        auto res = post_json(HOSTS.service, "/__standin/command", bad, "");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400) << bad;
    }
    ASSERT_EQ(post_json(HOSTS.service, "/__standin/command", R"({"page":"/","fields":{"action":"hello"}})", "")->status,
              200);
    // A reset through another host drops the service host's queued command.
    ASSERT_EQ(client(HOSTS.careers).Post("/__standin/reset", "", "application/json")->status, 200);
    EXPECT_EQ(poll(HOSTS.service, "/").first, 204) << "reset drops queued commands";
}

TEST_F(StandinTest, EmployerSiteServesDistinctJobPagesAndLogsAFormSubmit) {
    auto c = client(HOSTS.employer);
    std::set<std::string> titles;
    // Job pages 1 to 5 exist, and each must have a title of its own.
    for (int n = 1; n <= 5; ++n) {
        auto res = c.Get(("/jobs/" + std::to_string(n)).c_str());
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200);
        const auto start = res->body.find("<title>") + 7;
        titles.insert(res->body.substr(start, res->body.find("</title>") - start));
    }
    EXPECT_EQ(titles.size(), 5u);
    // Job 0, job 6 and a non-numeric job give 404.
    for (const char *missing : {"/jobs/0", "/jobs/6", "/jobs/x"}) {
        auto res = c.Get(missing);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 404) << missing;
    }
    // The service's pages live only on the service host.
    auto api = post_json(HOSTS.employer, "/api/v1/fill/plan", "{}", "");
    // The service's API is not routed on the employer host.
    ASSERT_TRUE(api);
    EXPECT_EQ(api->status, 404);

    EXPECT_TRUE(events_of("apply-submitted").empty());
    // A form post to the employer site is logged as apply-submitted with its fields.
    auto submit = c.Post("/apply/basic", httplib::Params{{"name", "张三"}});
    ASSERT_TRUE(submit);
    const json submitted = events_of("apply-submitted");
    ASSERT_EQ(submitted.size(), 1u);
    EXPECT_EQ(submitted[0]["data"]["fields"]["name"], "张三");
}

TEST(StandinStart, RefusesNonLoopbackOrSharedHostsAndATakenPort) {
    standin::Standin s;
    standin::Hosts outside = HOSTS;
    outside.employer = "0.0.0.0";
    EXPECT_FALSE(s.start(outside, 0));
    EXPECT_NE(s.error().find("0.0.0.0"), std::string::npos);
    standin::Hosts same = HOSTS;
    // Two sites on one host are refused, because the client tells sites apart by host name.
    same.careers = same.service;
    EXPECT_FALSE(s.start(same, 0));

    // The same object still starts normally after both refusals.
    ASSERT_TRUE(s.start(HOSTS, 0)) << s.error();
    // These hosts share only the careers host and its port. The first two bind, then the careers
    // bind fails.
    standin::Hosts other = {"127.0.0.11", "127.0.0.12", HOSTS.careers};
    standin::Standin second;
    EXPECT_FALSE(second.start(other, s.port())) << "careers host's port is taken";
    // The failed start must not hold the first two hosts' port.
    standin::Hosts free_hosts = {"127.0.0.11", "127.0.0.12", "127.0.0.13"};
    // Rebinding the first two hosts on that port succeeds, which shows the failed start released
    // the sockets it had already bound.
    EXPECT_TRUE(second.start(free_hosts, s.port())) << second.error();
    second.stop();
    s.stop();
    s.stop();
}

}  // namespace
