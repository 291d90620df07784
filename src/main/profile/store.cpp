#include "main/profile/store.h"

#include "common/json.h"

namespace zindle {

std::optional<std::string> profile_path(App& app) {
  std::string dir = app.host.app_data_dir();
  if (dir.empty()) return std::nullopt;
  return dir + "/fill-profile.json";
}

nlohmann::json load_profile(App& app) {
  auto path = profile_path(app);
  if (!path) return nlohmann::json::object();
  auto text = read_file(*path);
  if (!text) return nlohmann::json::object();
  auto value = parse_json(*text);
  return value ? std::move(*value) : nlohmann::json::object();
}

FileStatus save_profile(App& app, const nlohmann::json& profile) {
  auto path = profile_path(app);
  if (!path) return FileStatus::failure("app data dir unavailable");
  std::string text;
  try {
    // nlohmann::json keeps object members in a std::map, whose string order is byte order.
    text = profile.dump(2);
  } catch (const nlohmann::json::exception& e) {
    return FileStatus::failure(e.what());  // a string that is not UTF-8
  }
  if (FileStatus dir = make_dirs(app.host.app_data_dir()); !dir.ok) return dir;
  return write_file_atomic(*path, text);
}

}  // namespace zindle
