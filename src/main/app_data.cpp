/*
 * Builds app-data file paths from the host's directory and reads or replaces those files. Each
 * call resolves the path anew, so an unknown directory makes reads return nullopt and writes fail.
 */
#include "main/app_data.h"

#include "common/json.h"

namespace zindle {

std::optional<std::string> app_data_path(App& app, std::string_view name) {
  std::string dir = app.host.app_data_dir();
  if (dir.empty()) return std::nullopt;
  return dir + "/" + std::string(name);
}

std::optional<nlohmann::json> read_app_json(App& app, std::string_view name) {
  auto path = app_data_path(app, name);
  if (!path) return std::nullopt;
  auto text = read_file(*path);
  if (!text) return std::nullopt;
  return parse_json(*text);
}

FileStatus write_app_file(App& app, std::string_view name, std::string_view text) {
  auto path = app_data_path(app, name);
  if (!path) return FileStatus::failure("app data dir unavailable");
  // The directory is created before the atomic write, so the first write on a fresh machine
  // succeeds.
  if (FileStatus dir = make_dirs(app.host.app_data_dir()); !dir.ok) return dir;
  return write_file_atomic(*path, text);
}

}  // namespace zindle
