// The acknowledged fingerprint kept across runs in the app-data directory.
#pragma once

#include <optional>
#include <string>

#include "main/app.h"

namespace zindle {

inline constexpr const char* TALKS_STATE_FILE = "talks-fetch.json";

// Path of the state file; nullopt when the app-data directory is unknown.
std::optional<std::string> talks_state_file(App& app);

// Replaces the state file with {"at": <Unix seconds>, "fingerprint": fp}. Failures are ignored:
// at worst the same list is offered to the service once more after the next start.
void talks_save_fp(App& app, const std::string& fp);

// Start-up: the acknowledged fingerprint becomes the file's string `fingerprint`, or empty when
// the file is missing, unreadable, not JSON or has none.
void talks_restore_fp(App& app);

}  // namespace zindle
