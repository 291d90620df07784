// One round of the talk sync: read the career-centre site's list with the user's login there and
// hand a changed list to the main page, which imports it into the service.
#pragma once

#include <optional>
#include <string>

#include "core/core.h"
#include "talks/state.h"

namespace zindle {

inline constexpr int TALKS_KEEP_DAYS = 30;
inline constexpr const char* CAREER_SESSION_COOKIE = "js_session";

// The site's session cookie ("js_session=…", several joined by "; ") from the first web view of
// the main window that shows the site's host; nullopt when none has one. Only cookies that the
// web engine would send to the site itself are read. Not on the main thread: the host answers
// cookie queries there.
std::optional<std::string> career_cookie(Core& app);

// Fetches the list and, by what the site answered: asks the main page to show its login banner,
// logs the failure, or pushes the records when their fingerprint differs from the acknowledged
// one. Every outcome is logged; nothing is thrown or returned. Blocks on the network: worker
// threads only.
void talks_cycle(TalksState& app);

}  // namespace zindle
