/*
 * Fetches the talk list page by page and sorts each answer into records, a need to log in, or a
 * failure. For each page, pull_talks builds the request with talks_page_request and sends it. It
 * then checks the transport, the HTTP status, and the JSON's code, success and message for signs
 * of an ended login. Each page's records go to keep_in_window, which appends them to the result
 * and says whether later pages can still matter.
 */
#include "talks/pull.h"

#include <algorithm>
#include <cctype>

#include "common/json.h"

namespace zindle {
namespace {

using nlohmann::json;
using Outcome = TalksPull::Outcome;

// Outcomes other than records carry no records, so whatever earlier pages collected is dropped.
TalksPull login_required() { return {Outcome::login_required, {}, {}}; }
TalksPull failed(std::string error) { return {Outcome::failed, {}, std::move(error)}; }

// The member of an object, or nullptr (also when `value` is no object).
const json* member(const json* value, const char* key) {
  if (!value || !value->is_object()) return nullptr;
  auto it = value->find(key);
  return it == value->end() ? nullptr : &*it;
}

// The cast to unsigned char keeps UTF-8 bytes, which are negative as plain char, inside the range
// std::tolower accepts.
std::string ascii_lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool contains(const std::string& text, const char* word) {
  return text.find(word) != std::string::npos;
}

// The site answers an expired or missing login in several ways; these are the ones it uses.
bool login_code(const json* code) {
  return code && code->is_number_integer() &&
         (*code == 401 || *code == 403 || *code == 4001 || *code == 4002);
}

bool login_words(const std::string& message) {
  // "登录" also covers "未登录".
  return contains(message, "登录") || contains(message, "鉴权") ||
         contains(ascii_lower(message), "token");
}

// A missing or non-integer total counts as no more, so the pull stops after the page in hand.
// Totals stored unsigned are compared as unsigned, which also covers values too large for long
// long.
bool has_more_than(const json* total, long long n) {
  if (!total || !total->is_number_integer()) return false;
  if (total->is_number_unsigned()) {
    return total->get<unsigned long long>() > static_cast<unsigned long long>(n);
  }
  return total->get<long long>() > n;
}

}  // namespace

HttpRequest talks_page_request(const TalksSite& site, int page,
                               const std::optional<std::string>& cookie) {
  HttpRequest request;
  request.method = "POST";
  request.url = site.base_url + TALKS_LIST_PATH;
  request.timeout = TALKS_TIMEOUT;
  // A site whose session has ended may send the request on to its login page.
  request.follow_redirects = true;
  request.headers = {{"Content-Type", "application/json;charset=UTF-8"},
                     {"Accept", "application/json"},
                     {"User-Agent", TALKS_USER_AGENT}};
  if (cookie && !cookie->empty()) request.headers.emplace_back("Cookie", *cookie);
  // nlohmann::json keeps object members in key order, which is the order the site expects.
  request.body = json{{"byzd4", ""},
                      {"current", page},
                      {"dwhydm", ""},
                      {"dwxzdm", ""},
                      {"size", TALKS_PAGE_SIZE},
                      {"xjhmc", ""},
                      {"xxdm", site.school_code}}
                     .dump();
  return request;
}

TalksPull pull_talks(const TalksSite& site, const std::optional<std::string>& cookie,
                     const TalkWindow& window) {
  TalksPull pull;
  for (int page = 1;; ++page) {
    HttpResponse response = http_send(talks_page_request(site, page, cookie));
    if (!response.ok) return failed(response.error);
    if (response.status == 401 || response.status == 403) return login_required();
    if (response.status >= 400) return failed("HTTP " + std::to_string(response.status));

    auto body = parse_json(response.body);
    if (!body) {
      // A body that is not JSON counts as a login page when it mentions 登录, or login in any case,
      // as after a redirect to the site's login page.
      if (contains(response.body, "登录") || contains(ascii_lower(response.body), "login")) {
        return login_required();
      }
      return failed("非 JSON 响应");
    }
    const json* code = member(&*body, "code");
    // The code is checked before success, so a login code ends the pull even when success is not
    // false.
    if (login_code(code)) return login_required();
    if (const json* success = member(&*body, "success"); success && *success == false) {
      const json* message = member(&*body, "message");
      std::string text = message && message->is_string() ? message->get<std::string>() : "";
      if (login_words(text)) return login_required();
      std::string error = "接口错误 code=";
      error.append(code && code->is_number_integer() ? code->dump() : "none");
      error.append(" message=").append(text);
      return failed(std::move(error));
    }

    const json* result = member(&*body, "result");
    const json* records = member(result, "records");
    // A page without a records array ends the pull as a success, keeping what earlier pages gave.
    if (!records || !records->is_array()) break;
    bool window_open = keep_in_window(*records, window, pull.records);
    const long long read = static_cast<long long>(page) * TALKS_PAGE_SIZE;
    // The pull stops after a record past the window, when total is not above the records read so
    // far, on a short page, or at the page cap. With total 250, the reads after pages 1 and 2 are
    // 100 and 200, both below 250, so page 3 is fetched. After it the read is 300, which is not
    // below 250, so it is the last.
    if (!window_open || !has_more_than(member(result, "total"), read) ||
        records->size() < static_cast<size_t>(TALKS_PAGE_SIZE) || page == TALKS_MAX_PAGES) {
      break;
    }
  }
  return pull;
}

}  // namespace zindle
