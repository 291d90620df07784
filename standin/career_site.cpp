// A university career-centre site on a third host name: its own log-in and
// the paged list of campus talks that the client syncs into the service.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include <httplib.h>

#include "page_common.h"
#include "shared.h"

namespace standin {

namespace {

using nlohmann::json;

// talk_list rejects any page size above MAX_PAGE_SIZE with a 400 before building records, so one
// reply holds at most 1000 records.
constexpr const char *LIST_PATH = "/v5-api/jyxt/wzsy/getZhXjhQtListAjax.zf";
constexpr int MAX_PAGE_SIZE = 1000;
// Talks run from yesterday to about six weeks ahead, so a client's window of
// today plus 31 days drops the first and stops before the last ones.
constexpr int FIRST_DAY = -1;
// talk_record spreads offsets from FIRST_DAY up to FIRST_DAY + SPAN_DAYS - 1, that is from -1 to
// 45. For example, with n = 100: i = 0 gives -1, i = 50 gives 22 and i = 99 gives 45.
constexpr int SPAN_DAYS = 47;

// Company, venue and hour are each picked by i modulo the array's size, so they cycle on their
// own; the full combination repeats every 7 × 4 × 3 = 84 records.
const char *const COMPANIES[] = {"星海科技", "青禾数据", "远山互联", "明湖智能", "北辰消费", "南岭制造", "云帆银行"};
const char *const VENUES[] = {"学生活动中心报告厅", "图书馆一楼多功能厅", "第二教学楼 201", "就业指导中心 305"};
const char *const HOURS[] = {"10:00", "14:00", "19:00"};

// Formats a day as YYYY-MM-DD; a four-digit year fills 10 of the 16 bytes, including the
// terminating NUL.
std::string iso_date(std::chrono::sys_days day) {
    const std::chrono::year_month_day ymd{day};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
    return buf;
}

// Record i of n, in date order; dates are relative to today in UTC, as the
// client reckons them.
json talk_record(int i, int n, std::chrono::sys_days today) {
    // i is widened to long long before multiplying by SPAN_DAYS, and the integer division keeps
    // the dates non-decreasing as i grows. n is at least 1 here, because the only caller loops
    // while i < total.
    const int offset = FIRST_DAY + static_cast<int>(static_cast<long long>(i) * SPAN_DAYS / n);
    const auto company = std::string(COMPANIES[i % std::size(COMPANIES)]);
    char id[16];
    // The ids are 1-based and zero-padded, so record 0 is "XJH00001".
    std::snprintf(id, sizeof id, "XJH%05d", i + 1);
    // Even records are offline and have an empty live link. Odd records are online and have a link
    // built from their id.
    return {
        {"xjhbh", id},
        {"dwmc", company},
        {"xjhrq", iso_date(today + std::chrono::days(offset)) + " " + HOURS[i % std::size(HOURS)]},
        {"xjhcdmc", VENUES[i % std::size(VENUES)]},
        {"zbdz", i % 2 == 0 ? "" : "https://live.example.edu/" + std::string(id)},
        {"xjhmc", company + " 2027 届校园招聘宣讲会"},
        {"xjhlx", i % 2 == 0 ? "线下" : "线上"},
    };
}

// The envelope's code is 0 on success, 4001 when the caller is not logged in and 400 for bad
// parameters.
json list_reply(int code, bool success, const std::string &message, json result) {
    return {{"code", code}, {"success", success}, {"message", message}, {"result", std::move(result)}};
}

// Accepts only a JSON string of exactly five ASCII digits. The same digits sent as a JSON number
// are rejected.
bool is_school_code(const json &v) {
    if (!v.is_string()) return false;
    const auto s = v.get<std::string>();
    return s.size() == 5 && s.find_first_not_of("0123456789") == std::string::npos;
}

// Checks run in this order: forced mode, then login, then body shape, then ranges. Whatever was
// written to extra by the time of return is logged by the caller.
void talk_list(Shared &shared, const httplib::Request &req, httplib::Response &res, json &extra) {
    if (auto forced = shared.modes.forced("careers")) {
        reply_forced(res, *forced);
        return;
    }
    const bool logged_in = shared.career_sessions.user_of(session_token(req)).has_value();
    extra["logged_in"] = logged_in;
    // A client must send this site its own session only, never the service's.
    const auto tokens = session_tokens(req);
    extra["sessions"] = tokens.size();
    // Notes whether any cookie sent here belongs to the service's session store. The result is
    // logged for tests and does not change the reply.
    extra["service_session"] = std::any_of(tokens.begin(), tokens.end(), [&shared](const std::string &t) {
        return shared.service_sessions.user_of(t).has_value();
    });
    if (!logged_in) {
        reply_json(res, 200, list_reply(4001, false, "用户未登录，请先登录", nullptr));
        return;
    }
    // A missing key is looked up through the non-const operator[], which inserts a null; the null
    // then fails the type check and yields a 400.
    auto body = parse_json(req.body);
    if (!body || !body->is_object() || !(*body)["current"].is_number_integer() ||
        !(*body)["size"].is_number_integer() || !is_school_code((*body)["xxdm"])) {
        reply_json(res, 400, list_reply(400, false, "参数错误", nullptr));
        return;
    }
    const long long current = (*body)["current"].get<long long>();
    const long long size = (*body)["size"].get<long long>();
    extra["current"] = current;
    extra["size"] = size;
    // current and size are stored in extra before this check, so the log shows rejected values
    // too.
    if (current < 1 || size < 1 || size > MAX_PAGE_SIZE) {
        reply_json(res, 400, list_reply(400, false, "参数错误", nullptr));
        return;
    }
    const int total = shared.modes.talk_count();
    const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    json records = json::array();
    // The page covers indices (current-1)*size up to current*size-1, cut off at total. For
    // example, with total 120 and size 50, page 3 holds records 100–119, and page 4 succeeds with
    // an empty list.
    for (long long i = (current - 1) * size; i < total && i < current * size; ++i) {
        records.push_back(talk_record(static_cast<int>(i), total, today));
    }
    // This is ceiling division: 120 records at 50 per page give 3 pages, and 0 records give 0
    // pages.
    const long long pages = (total + size - 1) / size;
    reply_json(res, 200,
               list_reply(0, true, "操作成功",
                          {{"records", records}, {"total", total}, {"current", current}, {"size", size},
                           {"pages", pages}}));
}

// The user name is escaped before it enters the markup. Only the logged-out view has the
// login-link id that reportControls is given.
std::string home_page(const std::optional<std::string> &user) {
    std::string body = "<main>\n<section class=\"card\">\n<h1>大学生就业信息网</h1>\n<p id=\"login-state\">";
    body += user ? "已登录：" + html_escape(*user) + " · <a href=\"/logout\">退出</a>"
                 : std::string("未登录 · <a id=\"login-link\" href=\"/login\">登录</a>");
    body += "</p>\n<p class=\"muted\">宣讲会列表由客户端自动同步。</p>\n</section>\n</main>";
    return html_page("大学生就业信息网", "", body, "watchViewport(); reportControls(['login-link']);");
}

// The form comes pre-filled, so a test can submit it without typing; the POST handler ignores the
// password.
std::string login_page() {
    const std::string body = R"(<main>
<section class="card">
<h1>就业网登录</h1>
<form method="post" action="/login">
<p><label>学号 <input name="user" value="20270001"></label></p>
<p><label>密码 <input name="password" type="password" value="demo"></label></p>
<p><button id="login-submit" class="primary" type="submit">登录</button></p>
</form>
</section>
</main>)";
    return html_page("就业网登录", "", body, "watchViewport(); reportControls(['login-submit']);");
}

}  // namespace

void add_career_site(httplib::Server &srv, Shared &shared) {
    srv.Get("/", [&shared](const httplib::Request &req, httplib::Response &res) {
        reply_html(res, home_page(shared.career_sessions.user_of(session_token(req))));
    });

    srv.Get("/login", [](const httplib::Request &, httplib::Response &res) { reply_html(res, login_page()); });

    srv.Post("/login", [&shared](const httplib::Request &req, httplib::Response &res) {
        // Any password is accepted, and each post creates a new career session. The name is cut by
        // utf8_prefix to 40, and an empty name becomes "student".
        std::string user = utf8_prefix(req.get_param_value("user"), 40);
        if (user.empty()) user = "student";
        res.set_header("Set-Cookie", session_cookie(shared.career_sessions.create(user)));
        shared.log.append(shared.hosts.careers, "careers-login", {{"user", user}});
        // A 303 status makes the browser follow up with a GET of the home page.
        res.set_redirect("/", 303);
    });

    srv.Get("/logout", [&shared](const httplib::Request &req, httplib::Response &res) {
        // The session is dropped and the cookie expired even when the request carried no valid
        // session.
        shared.career_sessions.drop(session_token(req));
        res.set_header("Set-Cookie", expired_session_cookie());
        res.set_redirect("/", 303);
    });

    // The status is read after talk_list returns, so every request, including forced and rejected
    // ones, is logged once with its final status.
    srv.Post(LIST_PATH, [&shared](const httplib::Request &req, httplib::Response &res) {
        json extra = json::object();
        talk_list(shared, req, res, extra);
        extra["status"] = res.status;
        shared.log.append(shared.hosts.careers, "careers-list", std::move(extra));
    });
}

}  // namespace standin
