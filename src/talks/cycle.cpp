/*
 * Runs one pull of talk records and passes the result to the service's main page. talks_cycle uses
 * the captured cookie, or else the career session cookie read from an open tab on the talks host,
 * and pulls the records for a window around today. It then shows a login banner, logs a failure,
 * or pushes the records unless their fingerprint equals the stored one.
 */
#include "talks/cycle.h"

#include <chrono>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/log.h"
#include "common/url.h"
#include "core/eval.h"
#include "talks/pull.h"
#include "talks/replies.h"

namespace zindle {
namespace {

using nlohmann::json;

constexpr size_t SHOWN_FP_CHARS = 12;

TalksSite site_of(const Core& app) {
  return {app.config.talks_base_url, app.config.talks_school_code};
}

std::optional<std::string> captured_cookie(TalksState& app) {
  std::lock_guard lock(app.talks.cookie_mu);
  return app.talks.cookie;
}

std::string acknowledged_fp(TalksState& app) {
  std::lock_guard lock(app.talks.fingerprint_mu);
  return app.talks.fingerprint;
}

void push_records(TalksState& app, std::vector<json> records) {
  const size_t n = records.size();
  std::string fp = talks_fingerprint(records);
  std::string acknowledged = acknowledged_fp(app);
  // An empty stored fingerprint never matches, so until one is stored every non-empty pull is
  // pushed.
  if (!acknowledged.empty() && acknowledged == fp) {
    desktop_log("talks: no change (n=" + std::to_string(n) + ")");
    return;
  }
  json payload = {{"fingerprint", fp},
                  {"keep_days", TALKS_KEEP_DAYS},
                  {"raw_records", std::move(records)},
                  {"school", app.core.config.talks_school}};
  eval_for_service(app.core, "main", talks_login_done_script());
  eval_for_service(app.core, "main", talks_push_script(payload.dump()));
  // Only the first 12 characters of the fingerprint go to the log.
  desktop_log("talks: pushed n=" + std::to_string(n) + " fp=" + fp.substr(0, SHOWN_FP_CHARS));
}

}  // namespace

std::optional<std::string> career_cookie(Core& app) {
  if (!app.host.has_window("main")) return std::nullopt;
  auto site = parse_url(app.config.talks_base_url);
  if (!site) return std::nullopt;
  // Asking for the cookies of the list's own address keeps those of other sites out, the
  // service's session above all: the web views share one cookie store.
  const std::string list_url = app.config.talks_base_url + TALKS_LIST_PATH;
  std::vector<std::string> labels;
  {
    std::lock_guard lock(app.tabs.order_mu);
    labels = app.tabs.order;
  }
  for (const std::string& label : labels) {
    auto shown = app.host.webview_url(label);
    auto parsed = shown ? parse_url(*shown) : std::nullopt;
    // Only tabs currently showing the talks host are asked. The first tab whose cookies include
    // CAREER_SESSION_COOKIE gives the result.
    if (!parsed || parsed->host != site->host) continue;
    auto cookies = app.host.cookies(label, list_url);
    if (!cookies) continue;
    std::string joined;
    // Every cookie of that name is kept, joined as name=value pairs separated by "; ".
    for (const Cookie& c : *cookies) {
      if (c.name != CAREER_SESSION_COOKIE) continue;
      if (!joined.empty()) joined += "; ";
      joined += c.name + "=" + c.value;
    }
    if (!joined.empty()) return joined;
  }
  return std::nullopt;
}

void talks_cycle(TalksState& app) {
  std::optional<std::string> cookie = captured_cookie(app);
  if (!cookie) cookie = career_cookie(app.core);
  // Today is the current day of system_clock, floored to whole days; talk_window derives the
  // pulled range from it.
  auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  TalksPull pull = pull_talks(site_of(app.core), cookie, talk_window(today));
  switch (pull.outcome) {
    case TalksPull::Outcome::login_required:
      desktop_log("talks pull: auth required, showing banner");
      eval_for_service(app.core, "main",
                       talks_need_login_script(app.core.config.talks_base_url + "/"));
      return;
    case TalksPull::Outcome::failed:
      desktop_log("talks pull failed: " + pull.error);
      return;
    case TalksPull::Outcome::records:
      // An empty successful pull is never pushed to the page and never reaches the fingerprint
      // check.
      if (pull.records.empty()) {
        desktop_log("talks: empty result, skip push");
        return;
      }
      push_records(app, std::move(pull.records));
      return;
  }
}

}  // namespace zindle
