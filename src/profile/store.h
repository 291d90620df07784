// The local application profile: one JSON file in the app-data directory. It is read from the
// file for every use and never cached.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "common/files.h"
#include "core/core.h"

namespace zindle {

// Path of fill-profile.json; nullopt when the app-data directory is unknown.
std::optional<std::string> profile_path(Core& app);
// The stored profile, whatever its JSON type, or {} when there is none or it cannot be read or
// parsed. Never fails and logs nothing.
nlohmann::json load_profile(Core& app);
// Replaces the stored profile: pretty-printed with two-blank indentation, object members in byte
// order at every level. Fails with "app data dir unavailable" or the system's error text.
FileStatus save_profile(Core& app, const nlohmann::json& profile);

}  // namespace zindle
