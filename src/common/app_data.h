// Files of the app-data directory: where they live, reading them as JSON, replacing them whole.
// Every subsystem that keeps user data (profile, settings, talk state, the AI service) goes
// through these, so the files share one place and one set of modes.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "common/files.h"
#include "host/host.h"

namespace zindle {

// The path of `name` (a file name, or a relative path such as "dir/file") in the app-data
// directory; nullopt when that directory is unknown.
std::optional<std::string> app_data_path(Host& host, std::string_view name);
// The file's content as JSON; nullopt when it is missing, unreadable or not JSON.
std::optional<nlohmann::json> read_app_json(Host& host, std::string_view name);
// Replaces the file atomically (private file, private directories, created when missing). Fails
// with "app data dir unavailable" or the system's error text.
FileStatus write_app_file(Host& host, std::string_view name, std::string_view text);

}  // namespace zindle
