// The talk sync's state: the fingerprint of the list the service last acknowledged (kept across
// runs in the app-data directory) and the career-centre cookie of the user's log-in.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "core/core.h"

namespace zindle {

struct TalksFetch {
  std::mutex fingerprint_mu;
  std::string fingerprint;
  std::mutex cookie_mu;
  std::optional<std::string> cookie;
};

struct TalksState {
  explicit TalksState(Core& core) : core(core) {}

  Core& core;
  TalksFetch talks;
};

inline constexpr const char* TALKS_STATE_FILE = "talks-fetch.json";

// Path of the state file; nullopt when the app-data directory is unknown.
std::optional<std::string> talks_state_file(Core& app);

// Replaces the state file with {"at": <Unix seconds>, "fingerprint": fp}. Failures are ignored:
// at worst the same list is offered to the service once more after the next start.
void talks_save_fp(Core& app, const std::string& fp);

// Start-up: the acknowledged fingerprint becomes the file's string `fingerprint`, or empty when
// the file is missing, unreadable, not JSON or has none.
void talks_restore_fp(TalksState& app);

}  // namespace zindle
