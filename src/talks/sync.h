// When the talk sync runs: on a schedule for the whole run, and whenever the main page says the
// user has logged in to the career-centre site; and what the main page reports back.
#pragma once

#include <chrono>
#include <string>

#include "host/host.h"
#include "talks/state.h"

namespace zindle {

struct TalksSchedule {
  std::chrono::seconds first_wait{30};
  std::chrono::seconds period{21600};  // from the end of one cycle to the start of the next
};

// Test-only environment variable: "FIRST,PERIOD" in seconds shortens the schedule so that
// end-to-end tests need not wait half a minute. It can never make the sync run more often than
// once a minute, nor lengthen the schedule.
inline constexpr const char* TALKS_SCHEDULE_ENV = "ZINDLE_TALKS_TEST_SCHEDULE";
inline constexpr std::chrono::seconds TALKS_MIN_FIRST_WAIT{1};
inline constexpr std::chrono::seconds TALKS_MIN_PERIOD{60};

// The schedule for the variable's value (nullptr: unset). A value that does not read as two
// whole numbers gives the normal schedule; each number is kept between its floor and the
// normal value.
TalksSchedule talks_schedule(const char* setting);

// Starts the thread that runs a cycle after the first wait and then once per period, for the
// rest of the process. Fails with "failed to spawn thread".
HostResult start_talks_sync(TalksState& app, TalksSchedule schedule);

// The main page reports a login at the site: capture the cookie from the web views (replacing
// the one captured before, also by nothing) and run a cycle, on a thread of its own.
void talks_login_done(TalksState& app);

// The main page reports what became of a pushed list. "ok" and "unchanged" with a fingerprint
// make it the acknowledged one, in memory and in the state file; anything else changes nothing,
// so the list is pushed again at the next cycle.
void talks_result(TalksState& app, const std::string& status, const std::string& fp);

}  // namespace zindle
