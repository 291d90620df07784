#include "profile/store.h"

#include "common/app_data.h"

namespace zindle {

namespace {
constexpr std::string_view PROFILE_FILE = "fill-profile.json";
}  // namespace

std::optional<std::string> profile_path(Core& app) { return app_data_path(app.host, PROFILE_FILE); }

nlohmann::json load_profile(Core& app) {
  auto value = read_app_json(app.host, PROFILE_FILE);
  return value ? std::move(*value) : nlohmann::json::object();
}

FileStatus save_profile(Core& app, const nlohmann::json& profile) {
  if (!profile_path(app)) return FileStatus::failure("app data dir unavailable");
  std::string text;
  try {
    // nlohmann::json keeps object members in a std::map, whose string order is byte order.
    text = profile.dump(2);
  } catch (const nlohmann::json::exception& e) {
    return FileStatus::failure(e.what());  // a string that is not UTF-8
  }
  return write_app_file(app.host, PROFILE_FILE, text);
}

}  // namespace zindle
