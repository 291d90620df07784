// Files of the app-data directory: where they live, reading them as JSON, replacing them whole.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/files.h"
#include "main/app.h"

namespace zindle {

// The file's path; nullopt when the app-data directory is unknown.
std::optional<std::string> app_data_path(App& app, std::string_view name);
// The file's content as JSON; nullopt when it is missing, unreadable or not JSON.
std::optional<nlohmann::json> read_app_json(App& app, std::string_view name);
// Replaces the file atomically (private file, private directory, created when missing). Fails
// with "app data dir unavailable" or the system's error text.
FileStatus write_app_file(App& app, std::string_view name, std::string_view text);

}  // namespace zindle
