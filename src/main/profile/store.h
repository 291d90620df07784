// The local application profile: one JSON file in the app-data directory.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "main/app.h"

namespace zindle {

// Path of fill-profile.json; nullopt when the app-data directory is unknown.
std::optional<std::string> profile_path(App& app);
// The stored profile, or {} when there is none or it cannot be read. Never fails.
nlohmann::json load_profile(App& app);

}  // namespace zindle
