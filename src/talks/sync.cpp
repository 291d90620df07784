/*
 * Runs the talk sync: talks_schedule turns the test variable into wait times, start_talks_sync
 * repeats talks_cycle on a detached thread, and two handlers act on the main page's reports. The
 * handlers share TalksState with the cycles and change the cookie and fingerprint only under their
 * mutexes. The detached thread holds TalksState by reference, so it must live for the rest of the
 * process.
 */
#include "talks/sync.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

#include "common/log.h"
#include "talks/cycle.h"
#include "talks/state.h"

namespace zindle {
namespace {

std::optional<long long> whole_number(std::string_view text) {
  long long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Empty text, trailing characters, and leading spaces or '+' are rejected. A leading minus is
  // read, and the clamp then lifts the value to its floor.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::chrono::seconds bounded(long long value, std::chrono::seconds floor,
                             std::chrono::seconds normal) {
  return std::clamp(std::chrono::seconds(value), floor, normal);
}

}  // namespace

TalksSchedule talks_schedule(const char* setting) {
  TalksSchedule normal;
  if (!setting) return normal;
  std::string_view text(setting);
  size_t comma = text.find(',');
  if (comma == std::string_view::npos) return normal;
  auto first = whole_number(text.substr(0, comma));
  auto period = whole_number(text.substr(comma + 1));
  if (!first || !period) return normal;
  TalksSchedule s;
  // For example, 5,120 gives a 5 s first wait and a 120 s period, while 0,10 gives 1 s and 60 s.
  s.first_wait = bounded(*first, TALKS_MIN_FIRST_WAIT, normal.first_wait);
  s.period = bounded(*period, TALKS_MIN_PERIOD, normal.period);
  return s;
}

HostResult start_talks_sync(TalksState& app, TalksSchedule schedule) {
  try {
    std::thread([&app, schedule] {
      for (;;) {
        std::this_thread::sleep_for(schedule.first_wait);
        talks_cycle(app);
        // Sleeping period minus first_wait here and first_wait at the loop's top makes the gap
        // from one cycle's end to the next start exactly period. The floors and normal values keep
        // this difference at 30 s or more.
        std::this_thread::sleep_for(schedule.period - schedule.first_wait);
      }
    }).detach();
  } catch (const std::system_error&) {
    return {false, "failed to spawn thread"};
  }
  return {};
}

void talks_login_done(TalksState& app) {
  desktop_log("talks: login-done, will retry in thread");
  app.core.workers.spawn([&app] {
    std::optional<std::string> cookie = career_cookie(app.core);
    desktop_log(std::string("talks: cookie from webview = ") + (cookie ? "true" : "false"));
    {
      std::lock_guard lock(app.talks.cookie_mu);
      app.talks.cookie = std::move(cookie);
    }
    talks_cycle(app);
  });
}

void talks_result(TalksState& app, const std::string& status, const std::string& fp) {
  desktop_log("talks-result status=" + status);
  if ((status != "ok" && status != "unchanged") || fp.empty()) return;
  {
    std::lock_guard lock(app.talks.fingerprint_mu);
    app.talks.fingerprint = fp;
  }
  talks_save_fp(app.core, fp);
}

}  // namespace zindle
