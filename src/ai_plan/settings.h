// The user's AI switch, kept in settings.json in the app-data directory and read on every use.
#pragma once

#include <optional>
#include <string>

#include "common/files.h"
#include "core/core.h"

namespace zindle {

// Path of settings.json; nullopt when the app-data directory is unknown.
std::optional<std::string> settings_path(Core& app);
// The boolean `fill_ai` of settings.json; nullopt when the file is missing, unreadable, not JSON
// or has no boolean `fill_ai`.
std::optional<bool> settings_fill_ai(Core& app);
// Stores the switch, keeping every other member of the file. Fails with
// "app data dir unavailable" or the system's error text.
FileStatus set_fill_ai(Core& app, bool on);

}  // namespace zindle
