/*
 * Tests the pull of talk listings from a career-centre site served by a loopback HTTP server, and
 * the cycle that filters them to a date window, fingerprints them and pushes them to the main
 * page. The fixture records every POST to the list path under a mutex and answers through a
 * replaceable function, so each test sets `answer` (through answer_with or serve), then runs
 * talks_cycle or pull_talks and reads requests(). Acknowledgements arrive as hook navigations of
 * the main view carrying app.hook_proof; the accepted fingerprint lives in app.talks and is saved
 * to talks-fetch.json in the per-test data directory. TearDown waits for the workers so that
 * cycles started by hooks finish before the server and directory go away.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>

#include "common/json.h"
#include "fixture.h"
#include "loopback_server.h"
#include "talks/replies.h"
#include "talks/cycle.h"
#include "talks/pull.h"
#include "talks/records.h"
#include "talks/state.h"
#include "talks/sync.h"
#include "sandbox.h"

namespace zindle {
namespace {

using nlohmann::json;
using namespace testing;

// What the career-centre site received.
struct Seen {
  // The request body's "current" value, or 0 when the body is not JSON or has no such key.
  int page = 0;
  std::string body;
  std::string content_type, accept, user_agent;
  // Left empty when no Cookie header arrived, so an absent header can be told apart from an empty
  // one.
  std::optional<std::string> cookie;
};

// The current day by the system clock, truncated to whole days; day() offsets from it so test
// dates fall inside or outside the live window.
std::chrono::sys_days today() {
  return std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
}

// For example, day(1) is tomorrow's ISO date and day(32) lies past the window's last day.
std::string day(int offset) { return iso_day(today() + std::chrono::days(offset)); }

// "dwmc" and "xjhmc" are derived from the id, so records with different ids also differ in those
// fingerprinted fields.
json record(const std::string& id, const std::string& when) {
  return {{"xjhbh", id}, {"dwmc", "公司" + id},     {"xjhrq", when},  {"xjhcdmc", "报告厅"},
          {"zbdz", ""},  {"xjhmc", id + " 宣讲会"}, {"xjhlx", "线下"}};
}

// The envelope with code 0 and success true that every successful case in these tests uses.
json list_page(json records, json total) {
  return {{"code", 0},
          {"success", true},
          {"message", "操作成功"},
          {"result", {{"records", std::move(records)}, {"total", std::move(total)}}}};
}

// A record without "xjhbh" contributes an empty string rather than being skipped.
std::vector<std::string> ids_of(const std::vector<json>& records) {
  std::vector<std::string> out;
  for (const auto& r : records) out.push_back(r.value("xjhbh", ""));
  return out;
}

// `mu` guards both `seen` and `answer`, because the handler runs on the server's thread while the
// test thread replaces the answer and reads the requests.
struct TalksTest : ::testing::Test {
  std::mutex mu;
  std::vector<Seen> seen;
  // What the site answers for a page; each test sets it.
  std::function<void(int page, httplib::Response&)> answer = [](int, httplib::Response& res) {
    // The default answer is an empty list with total 0, which a cycle logs as an empty result.
    res.set_content(list_page(json::array(), 0).dump(), "application/json");
  };
  // Constructed before `app`, which is declared later and whose config() reads site.origin().
  LoopbackServer site{[this](httplib::Server& s) {
    s.Post(TALKS_LIST_PATH, [this](const httplib::Request& req, httplib::Response& res) {
      Seen one;
      auto body = parse_json(req.body);
      one.page = body && body->contains("current") ? body->at("current").get<int>() : 0;
      one.body = req.body;
      one.content_type = req.get_header_value("Content-Type");
      one.accept = req.get_header_value("Accept");
      one.user_agent = req.get_header_value("User-Agent");
      if (req.has_header("Cookie")) one.cookie = req.get_header_value("Cookie");
      // The answer is copied under the lock and called after releasing it, so a slow answer never
      // holds `mu` while the test thread calls answer_with or requests().
      std::function<void(int, httplib::Response&)> reply;
      {
        std::lock_guard lock(mu);
        seen.push_back(one);
        reply = answer;
      }
      reply(one.page, res);
    });
    // Target of the 302 case's redirect in EachFailureEndsTheCycleWithItsOwnOutcome.
    s.Get("/cas/login", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<title>统一身份认证</title><button>登录</button>", "text/html");
    });
  }};
  FakeHost host;
  TempDir dir;
  // Declared last so that `site` is already listening when config() takes its origin.
  App app{host, config()};

  BuildConfig config() {
    BuildConfig c = test_config();
    c.talks_base_url = site.origin();
    c.talks_school = "test-school";
    // The school code reappears as "xxdm" in every request body.
    c.talks_school_code = "10001";
    return c;
  }
  void SetUp() override {
    // The data directory sits inside the test's temporary directory, so talks-fetch.json starts
    // absent in each test.
    host.data_dir = dir.path + "/com.zindle.desktop";
    ASSERT_TRUE(setup(app, std::nullopt).ok);
    // The main view reports the service's address before any hook navigation is made.
    host.set_url("main", "https://svc.example/");
  }
  // What the main page was given, without the guard that keeps it to the service's origin.
  std::vector<std::string> main_scripts() {
    std::vector<std::string> out;
    for (const auto& script : host.scripts("main")) out.push_back(AppFixture::unguarded(script));
    return out;
  }
  // Waiting here keeps a background cycle from a login-done hook from outliving the server and the
  // directory.
  void TearDown() override { app.workers.wait_idle(); }

  void answer_with(std::function<void(int page, httplib::Response&)> fn) {
    std::lock_guard lock(mu);
    answer = std::move(fn);
  }
  // The site lists `records`, 100 to a page, with their number as `total`.
  void serve(const std::vector<json>& records) {
    // Page p gets the records at indexes (p-1)*100 up to p*100-1; for 250 records page 3 gets
    // indexes 200 to 249, and total is always the full count.
    answer_with([records](int page, httplib::Response& res) {
      json slice = json::array();
      for (size_t i = (page - 1) * 100; i < records.size() && i < size_t(page) * 100; ++i) {
        slice.push_back(records[i]);
      }
      res.set_content(list_page(slice, records.size()).dump(), "application/json");
    });
  }
  std::vector<Seen> requests() {
    std::lock_guard lock(mu);
    return seen;
  }
  void forget_requests() {
    std::lock_guard lock(mu);
    seen.clear();
  }
  // Runs one cycle and returns what it logged.
  std::string cycle() {
    ::testing::internal::CaptureStderr();
    // Runs on the test thread, so everything it logs lands between capture and read.
    talks_cycle(app);
    return ::testing::internal::GetCapturedStderr();
  }
  std::string fingerprint() {
    // Read under fingerprint_mu because hook handling writes the fingerprint.
    std::lock_guard lock(app.talks.fingerprint_mu);
    return app.talks.fingerprint;
  }
  std::string list_url() { return site.origin() + TALKS_LIST_PATH; }
  std::string state_file() { return host.data_dir + "/talks-fetch.json"; }
  // Opens a tab on the URL (percent-encoded for the hook) and returns its label.
  std::string open_tab(const std::string& url) {
    // A handled hook returns false; the label assumes this open took the newest number from
    // next_id.
    EXPECT_FALSE(host.navigate("main", "https://svc.example/__desktop_hook__?action=open-tab&url=" +
                                           url + "&zindle-proof=" + app.hook_proof));
    return "web-" + std::to_string(app.tabs.next_id.load() - 1);
  }
  bool hook(const std::string& query) {
    // Without the proof the navigation is not treated as a hook and goes ahead, which
    // TalksResultAcknowledgesOnlyImportedOrUnchangedLists checks through a true result.
    return host.navigate("main", "https://svc.example/__desktop_hook__?" + query +
                                     "&zindle-proof=" + app.hook_proof);
  }
};

TEST_F(TalksTest, RequestsCarryTheSitesHeadersAndAnAlphabeticalBody) {
  app.talks.cookie = "js_session=abc";
  cycle();
  app.talks.cookie.reset();
  // A reset cookie with no tab on the site sends no Cookie header at all.
  cycle();  // no captured cookie and no tab on the site
  auto sent = requests();
  ASSERT_EQ(sent.size(), 2u);
  // Keys come in alphabetical order; current is the page, size is 100 and xxdm is the configured
  // school code.
  EXPECT_EQ(
      sent[0].body,
      R"({"byzd4":"","current":1,"dwhydm":"","dwxzdm":"","size":100,"xjhmc":"","xxdm":"10001"})");
  EXPECT_EQ(sent[0].content_type, "application/json;charset=UTF-8");
  EXPECT_EQ(sent[0].accept, "application/json");
  EXPECT_EQ(sent[0].user_agent, "zindle-desktop-talks/1.0 (user-contributed)");
  EXPECT_EQ(sent[0].cookie, "js_session=abc");
  EXPECT_EQ(sent[1].cookie, std::nullopt);
}

TEST_F(TalksTest, WindowKeepsRecordsByTheFirstTenCharactersOfTheirDate) {
  std::vector<json> page;
  // Ninety-five in-window padding records put the test records after them on one page.
  for (int i = 0; i < 95; ++i) page.push_back(record("pad" + std::to_string(i), "2025-03-02"));
  for (auto [id, when] :
       std::initializer_list<std::pair<const char*, json>>{{"before", "2025-02-28 23:59"},
                                                           {"short", "3月1日"},
                                                           {"number", 20250301},
                                                           {"first", "2025-03-01 14:00"},
                                                           {"exact", "2025-03-01"},
                                                           {"last", "2025-04-01 09:30"},
                                                           {"after", "2025-04-02 10:00"},
                                                           {"behind-after", "2025-03-10"}}) {
    json r = record(id, "");
    r["xjhrq"] = when;
    page.push_back(r);
  }
  json no_date = record("no-date", "");
  no_date.erase("xjhrq");
  // A record without a date, inserted at index 95, is dropped rather than ending the fetch.
  page.insert(page.begin() + 95, no_date);
  // Every request gets the same page, and a total of 5000 would ask for more pages if the fetch
  // went on.
  answer_with([&](int, httplib::Response& res) {
    res.set_content(list_page(page, 5000).dump(), "application/json");
  });

  // A record is kept when the first ten characters of its date text lie between the bounds
  // inclusive: "2025-04-01 09:30" is kept, "2025-02-28 23:59", "3月1日" and the number 20250301 are
  // not, and "behind-after", though in the window, is never reached because "after" ends the
  // fetch.
  TalksPull pull = pull_talks({site.origin(), "10001"}, std::nullopt, {"2025-03-01", "2025-04-01"});
  ASSERT_EQ(pull.outcome, TalksPull::Outcome::records);
  std::vector<std::string> expected;
  for (int i = 0; i < 95; ++i) expected.push_back("pad" + std::to_string(i));
  for (const char* id : {"first", "exact", "last"}) expected.push_back(id);
  EXPECT_EQ(ids_of(pull.records), expected);
  EXPECT_EQ(requests().size(), 1u) << "a record after the window ends the fetch";
  // The window's last day is 31 days after its first: 2024-12-31 gives 2025-01-31.
  EXPECT_EQ(talk_window(std::chrono::sys_days{std::chrono::year{2024} / 12 / 31}).last,
            "2025-01-31");
}

TEST_F(TalksTest, PagingFollowsTotalAndFullPagesUpToTwoHundredPages) {
  struct Case {
    const char* what;
    json total;
    std::function<int(int page)> size;  // records on the page; -1: no records array
    int pages;
    size_t kept;
  };
  // A further page is requested only when the previous page was full and a non-negative
  // whole-number total exceeds what has been fetched; a null, text, negative or fractional total
  // stops after page 1, and 200 pages (20000 records) is the limit.
  const Case cases[] = {
      {"one full page, total 100", 100, [](int) { return 100; }, 1, 100},
      {"total 250", 250, [](int p) { return p < 3 ? 100 : 50; }, 3, 250},
      {"a short page despite a larger total", 250, [](int) { return 99; }, 1, 99},
      {"no total", nullptr, [](int) { return 100; }, 1, 100},
      {"total as text", "250", [](int) { return 100; }, 1, 100},
      {"negative total", -5, [](int) { return 100; }, 1, 100},
      {"fractional total", 250.5, [](int) { return 100; }, 1, 100},
      {"no records on page 2", 250, [](int p) { return p == 1 ? 100 : -1; }, 2, 100},
      {"a site that never ends", 1000000, [](int) { return 100; }, 200, 20000},
  };
  const std::string in_window = day(1);
  for (const auto& c : cases) {
    forget_requests();
    // Captures the case by reference; pull_talks runs synchronously, so `c` outlives every
    // request.
    answer_with([&](int page, httplib::Response& res) {
      int n = c.size(page);
      json result = {{"total", c.total}};
      if (n >= 0) {
        result["records"] = json::array();
        for (int i = 0; i < n; ++i) result["records"].push_back(record("r", in_window));
      }
      res.set_content(json{{"code", 0}, {"success", true}, {"result", result}}.dump(),
                      "application/json");
    });
    TalksPull pull = pull_talks({site.origin(), "10001"}, std::nullopt, talk_window(today()));
    EXPECT_EQ(pull.outcome, TalksPull::Outcome::records) << c.what;
    EXPECT_EQ(pull.records.size(), c.kept) << c.what;
    auto sent = requests();
    ASSERT_EQ(sent.size(), size_t(c.pages)) << c.what;
    for (int i = 0; i < c.pages; ++i) EXPECT_EQ(sent[i].page, i + 1) << c.what;
  }
}

TEST_F(TalksTest, EachFailureEndsTheCycleWithItsOwnOutcome) {
  const std::string banner = "[desktop] talks pull: auth required, showing banner\n";
  struct Case {
    int status;
    const char* type;
    std::string body;  // for a redirect: where to
    std::string log;
  };
  // Redirects, 401, 403, login wording in HTML (matched regardless of case), codes 4001, 4002, 401
  // and 403, and token or authentication messages all show the banner; other statuses and non-JSON
  // bodies only log, a numeric code and a text message are printed, and a parsed body without
  // records counts as an empty result.
  const Case cases[] = {
      {302, "", "/cas/login?service=list", banner},
      {401, "application/json", "{}", banner},
      {403, "text/html", "forbidden", banner},
      {500, "application/json", R"({"code":0,"success":true})",
       "[desktop] talks pull failed: HTTP 500\n"},
      {404, "text/plain", "", "[desktop] talks pull failed: HTTP 404\n"},
      {200, "text/html", "请先登录", banner},
      {200, "text/html", "<a href=/cas>Please LOGIN</a>", banner},
      {200, "text/html", "Bad Gateway", "[desktop] talks pull failed: 非 JSON 响应\n"},
      {200, "application/json", R"({"code":4001,"success":false,"message":"x"})", banner},
      {200, "application/json", R"({"code":4002})", banner},
      {200, "application/json", R"({"code":401,"success":true})", banner},
      {200, "application/json", R"({"code":403})", banner},
      {200, "application/json", R"({"success":false,"message":"token expired"})", banner},
      {200, "application/json", R"({"success":false,"message":"Token 失效"})", banner},
      {200, "application/json", R"({"success":false,"code":7,"message":"鉴权失败"})", banner},
      {200, "application/json", R"({"success":false,"message":"用户未登录"})", banner},
      {200, "application/json", R"({"success":false,"code":500,"message":"busy"})",
       "[desktop] talks pull failed: 接口错误 code=500 message=busy\n"},
      {200, "application/json", R"({"success":false,"code":"4001","message":5})",
       "[desktop] talks pull failed: 接口错误 code=none message=\n"},
      {200, "application/json", R"({"success":0,"code":1,"result":{"records":[]}})",
       "[desktop] talks: empty result, skip push\n"},
      {200, "application/json", R"([1,2])", "[desktop] talks: empty result, skip push\n"},
  };
  // The banner script carries the site's origin with a trailing slash.
  const std::string banner_script = talks_need_login_script(site.origin() + "/");
  for (const auto& c : cases) {
    host.clear_scripts();
    answer_with([&](int, httplib::Response& res) {
      if (c.status == 302) return res.set_redirect(c.body);
      res.status = c.status;
      res.set_content(c.body, c.type);
    });
    EXPECT_EQ(cycle(), c.log) << c.status << " " << c.body;
    auto scripts = main_scripts();
    // Only banner outcomes give the main page a script, and then exactly one.
    if (c.log == banner) {
      EXPECT_EQ(scripts, std::vector<std::string>{banner_script}) << c.body;
    } else {
      EXPECT_TRUE(scripts.empty()) << c.body;
    }
  }
}

TEST_F(TalksTest, AFailureOnALaterPageOrOnTheWayDropsTheWholeList) {
  // A total of 300 makes page 2 be requested; its 502 discards the 100 records already fetched
  // from page 1.
  answer_with([&](int page, httplib::Response& res) {
    json records = json::array();
    for (int i = 0; i < 100; ++i) records.push_back(record("r", day(2)));
    if (page == 2) res.status = 502;
    res.set_content(list_page(records, 300).dump(), "application/json");
  });
  EXPECT_EQ(cycle(), "[desktop] talks pull failed: HTTP 502\n");
  EXPECT_TRUE(host.scripts("main").empty());

  BuildConfig unreachable = config();
  // A second App aimed at a port with no listener exercises a transport failure rather than an
  // HTTP one.
  unreachable.talks_base_url = "http://127.0.0.1:" + std::to_string(unused_port());
  App other(host, unreachable);
  ::testing::internal::CaptureStderr();
  talks_cycle(other);
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(log.starts_with("[desktop] talks pull failed: ")) << log;
  // Matches both "Connect" and "connect", whichever the transport uses.
  EXPECT_NE(log.find("onnect"), std::string::npos) << log;  // the transport's own words
  EXPECT_TRUE(host.scripts("main").empty());
}

TEST_F(TalksTest, AChangedListIsPushedUntilTheMainPageAcknowledgesIt) {
  // A (yesterday) and E (day 32) fall outside the window, leaving B, C and D.
  std::vector<json> listed = {record("A", day(-1) + " 10:00"), record("B", day(0) + " 10:00"),
                              record("C", day(5) + " 19:00"), record("D", day(31) + " 09:00"),
                              record("E", day(32) + " 09:00")};
  // U+2028 in a name checks that the payload is escaped before it is embedded in a script.
  listed[2]["xjhmc"] = "换行\u2028分段";
  serve(listed);
  const std::vector<json> kept(listed.begin() + 1, listed.begin() + 4);
  const std::string fp = talks_fingerprint(kept);
  ASSERT_EQ(fp.size(), 64u);
  // The log line shows the first 12 of the fingerprint's 64 characters.
  const std::string pushed = "[desktop] talks: pushed n=3 fp=" + fp.substr(0, 12) + "\n";

  EXPECT_EQ(cycle(), pushed);
  auto scripts = main_scripts();
  ASSERT_EQ(scripts.size(), 2u);
  // A push is preceded by the login-done script.
  EXPECT_EQ(scripts[0], talks_login_done_script());
  const std::string before = "window.__zindleTalksPush && window.__zindleTalksPush(";
  ASSERT_TRUE(scripts[1].starts_with(before) && scripts[1].ends_with(");")) << scripts[1];
  // The payload is the text between the call's opening and the closing ");".
  std::string payload_text =
      scripts[1].substr(before.size(), scripts[1].size() - before.size() - 2);
  EXPECT_TRUE(payload_text.starts_with("{\"fingerprint\":\"" + fp + "\",\"keep_days\":30,"));
  EXPECT_EQ(payload_text.find("\u2028"), std::string::npos) << "escaped for the script";
  EXPECT_NE(payload_text.find("\\u2028"), std::string::npos);
  auto payload = parse_json(payload_text);
  ASSERT_TRUE(payload);
  EXPECT_EQ(*payload, (json{{"fingerprint", fp},
                            {"keep_days", 30},
                            {"raw_records", kept},
                            {"school", "test-school"}}));

  // Not acknowledged, or only as failed: the same list goes again.
  EXPECT_FALSE(hook("action=talks-result&status=auth&fp=" + fp));
  host.clear_scripts();
  EXPECT_EQ(cycle(), pushed);
  EXPECT_EQ(host.scripts("main").size(), 2u);

  // Acknowledged: the same talks in another order, with other fields changed, are no news.
  EXPECT_FALSE(hook("action=talks-result&status=ok&fp=" + fp));
  // Reversing, sorting by date and swapping B and D reorders the in-window records without putting
  // a later record before them, and "xjhlx" is not fingerprinted.
  std::vector<json> reordered(listed.rbegin(), listed.rend());
  for (auto& r : reordered) r["xjhlx"] = "线上";
  std::sort(reordered.begin(), reordered.end(),
            [](const json& a, const json& b) { return a["xjhrq"] < b["xjhrq"]; });
  std::swap(reordered[1], reordered[3]);  // B and D: still inside the window
  serve(reordered);
  host.clear_scripts();
  EXPECT_EQ(cycle(), "[desktop] talks: no change (n=3)\n");
  EXPECT_TRUE(host.scripts("main").empty());

  // A changed venue is news again.
  reordered[2]["xjhcdmc"] = "图书馆";
  serve(reordered);
  std::string log = cycle();
  EXPECT_TRUE(log.starts_with("[desktop] talks: pushed n=3 fp=")) << log;
  EXPECT_EQ(log.find(fp.substr(0, 12)), std::string::npos);
}

TEST_F(TalksTest, FingerprintDependsOnlyOnTheSixFieldsAndNotOnOrder) {
  // The lines in byte order: "X1|甲|2025-03-01 10:00|厅|https://l/1|宣讲", then "|||||" (a
  // record whose fields are missing or not text), joined by a line feed.
  const std::vector<json> records = {
      {{"xjhbh", "X1"},
       {"dwmc", "甲"},
       {"xjhrq", "2025-03-01 10:00"},
       {"xjhcdmc", "厅"},
       {"zbdz", "https://l/1"},
       {"xjhmc", "宣讲"},
       {"other", 1}},
      {{"xjhbh", 7}, {"dwmc", nullptr}},
  };
  const std::string expected = "a318de54110d296e7330bbf1c4c1b8bddefdc4a1ff573b987a448128d57266c7";
  EXPECT_EQ(talks_fingerprint(records), expected);
  // Reversed input gives the same hash, since the lines are sorted before hashing.
  EXPECT_EQ(talks_fingerprint({records[1], records[0]}), expected);
}

TEST_F(TalksTest, TalksResultAcknowledgesOnlyImportedOrUnchangedLists) {
  struct Case {
    const char* query;
    const char* log;
    const char* fp_after;
  };
  // Only "ok" or "unchanged" with a non-empty fp replace the stored fingerprint; a missing status
  // logs "status=", and a later error leaves "f2" in place.
  const Case cases[] = {
      {"status=auth&fp=f1", "status=auth", ""},
      {"status=error&fp=f1", "status=error", ""},
      {"status=ok&fp=", "status=ok", ""},
      {"status=ok", "status=ok", ""},
      {"fp=f1", "status=", ""},
      {"status=ok&fp=f1", "status=ok", "f1"},
      {"status=unchanged&fp=f2", "status=unchanged", "f2"},
      {"status=error&fp=f3", "status=error", "f2"},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(hook(std::string("action=talks-result&") + c.query));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              std::string("[desktop] talks-result ") + c.log + "\n");
    EXPECT_EQ(fingerprint(), c.fp_after) << c.query;
  }
  // The last accepted fingerprint is also what was saved to disk.
  auto stored = parse_json(read_text(state_file()));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->at("fingerprint"), "f2");

  // Not from the service's own page: nothing happens.
  EXPECT_TRUE(host.navigate(
      "main", "https://svc.example/__desktop_hook__?action=talks-result&status=ok&fp=x"));
  EXPECT_EQ(fingerprint(), "f2");
}

TEST_F(TalksTest, TheFingerprintSurvivesARestartAndUnusableStateStartsEmpty) {
  auto start = std::chrono::system_clock::now();
  // The file holds "at" in whole seconds followed by "fingerprint", created 0600 inside a 0700
  // directory.
  talks_save_fp(app, "abc123");
  std::string text = read_text(state_file());
  auto saved = parse_json(text);
  ASSERT_TRUE(saved && saved->is_object()) << text;
  EXPECT_TRUE(text.starts_with("{\"at\":") && text.ends_with(",\"fingerprint\":\"abc123\"}"))
      << text;
  auto at =
      std::chrono::system_clock::time_point(std::chrono::seconds(saved->at("at").get<long long>()));
  // "at" is truncated to seconds, so the lower bound is the start time floored to seconds.
  EXPECT_GE(at, std::chrono::floor<std::chrono::seconds>(start));
  EXPECT_LE(at, std::chrono::system_clock::now());
  EXPECT_EQ(mode_of(state_file()), 0600u);
  EXPECT_EQ(mode_of(host.data_dir), 0700u);

  // A fresh App on the same data directory restores the fingerprint during setup.
  FakeHost next_host;
  next_host.data_dir = host.data_dir;
  App next(next_host, config());
  ASSERT_TRUE(setup(next, std::nullopt).ok);
  EXPECT_EQ(next.talks.fingerprint, "abc123");

  // Empty, truncated, array, non-text fingerprint, missing fingerprint and bare string each
  // restore as an empty fingerprint.
  for (const char* unusable :
       {"", "{\"fingerprint\":", "[\"abc\"]", "{\"fingerprint\":5}", "{\"at\":1}", "\"abc\""}) {
    write_text(state_file(), unusable);
    app.talks.fingerprint = "stale";
    talks_restore_fp(app);
    EXPECT_EQ(app.talks.fingerprint, "") << unusable;
  }
  std::filesystem::remove(state_file());
  talks_restore_fp(app);
  EXPECT_EQ(app.talks.fingerprint, "");

  // A fingerprint echoed back with bytes that are not text still leaves a readable file.
  EXPECT_FALSE(hook("action=talks-result&status=ok&fp=%FF%FE"));
  EXPECT_TRUE(parse_json(read_text(state_file())));
  // With no data directory there is no state file path, and saving neither writes nor throws.
  host.data_dir = "";
  EXPECT_FALSE(talks_state_file(app));
  talks_save_fp(app, "nowhere");  // no directory: nothing written, nothing thrown
}

TEST_F(TalksTest, TheCookieComesOnlyFromViewsOnTheSitesExactHost) {
  // The jar stands for cookies that other addresses would carry; none of them may reach the career
  // request.
  host.cookie_jar = {{"js_session", "service-secret"}};  // what other addresses would carry
  host.cookies_for_url[list_url()] = {{"other", "1"}, {"js_session", "c1"}, {"js_session", "c2"}};
  EXPECT_EQ(career_cookie(app), std::nullopt) << "no tab on the site";
  // The URL is percent-encoded because it travels as a query parameter of the hook.
  open_tab("http%3A%2F%2Flocalhost%3A" + std::to_string(site.port) + "%2F");
  open_tab("https%3A%2F%2F127.0.0.1.example%2F");
  EXPECT_EQ(career_cookie(app), std::nullopt) << "other host names";
  open_tab("http%3A%2F%2F127.0.0.1%3A9%2Fhome");  // the site's host on another port
  // The host must equal the site's host exactly while any port is accepted; every "js_session"
  // cookie is joined with "; " in order and other names are dropped.
  EXPECT_EQ(career_cookie(app), "js_session=c1; js_session=c2");
  host.cookies_for_url[list_url()] = {{"other", "1"}};
  EXPECT_EQ(career_cookie(app), std::nullopt) << "no session cookie";
}

TEST_F(TalksTest, LoginDoneCapturesTheCookieOrItsAbsenceAndRunsACycle) {
  host.cookies_for_url[list_url()] = {{"js_session", "c1"}};
  // The tab's URL is on the site's host, which is what lets login-done capture its cookie.
  std::string tab = open_tab("http%3A%2F%2F127.0.0.1%3A" + std::to_string(site.port) + "%2F");
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(hook("action=talks-login-done"));
  app.workers.wait_idle();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[desktop] talks: login-done, will retry in thread\n"
            "[desktop] talks: cookie from webview = true\n"
            "[desktop] talks: empty result, skip push\n");
  // The cookie is captured on a worker thread, which then runs a cycle that sends it.
  EXPECT_EQ(app.talks.cookie, "js_session=c1");
  EXPECT_EQ(requests().back().cookie, "js_session=c1");

  // The captured cookie goes with every cycle, whatever the tabs hold now.
  host.cookies_for_url[list_url()] = {{"js_session", "c2"}};
  cycle();
  EXPECT_EQ(requests().back().cookie, "js_session=c1");

  // Reported again with no tab on the site: the old cookie is dropped.
  EXPECT_FALSE(hook("action=close-tab&label=" + tab));
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(hook("action=talks-login-done"));
  app.workers.wait_idle();
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[desktop] talks: cookie from webview = false\n"), std::string::npos) << log;
  EXPECT_EQ(app.talks.cookie, std::nullopt);
  EXPECT_EQ(requests().back().cookie, std::nullopt);
}

TEST(TalksScheduleTest, TheTestSettingOnlyShortensAndNeverBelowItsFloors) {
  using std::chrono::seconds;
  struct Case {
    const char* setting;
    long first, period;
  };
  // Unset gives 30 s then every 21600 s; "first,period" with both integers can only shorten, with
  // floors of 1 s and 60 s ("-3,70" gives 1 and 70), while values above the defaults, missing
  // parts, non-digits or a leading space give the defaults.
  const Case cases[] = {
      {nullptr, 30, 21600},     {"5,120", 5, 120},  {"0,0", 1, 60},        {"-3,70", 1, 70},
      {"100,99999", 30, 21600}, {"abc", 30, 21600}, {"5", 30, 21600},      {"5,", 30, 21600},
      {",5", 30, 21600},        {"5,x", 30, 21600}, {" 5,120", 30, 21600},
  };
  for (const auto& c : cases) {
    TalksSchedule s = talks_schedule(c.setting);
    EXPECT_EQ(s.first_wait, seconds(c.first)) << (c.setting ? c.setting : "unset");
    EXPECT_EQ(s.period, seconds(c.period)) << (c.setting ? c.setting : "unset");
  }
}

}  // namespace
}  // namespace zindle
