#include "ai_plan/settings.h"

#include "common/json.h"

namespace zindle {
namespace {

std::optional<nlohmann::json> read_settings(App& app) {
  auto path = settings_path(app);
  if (!path) return std::nullopt;
  auto text = read_file(*path);
  if (!text) return std::nullopt;
  return parse_json(*text);
}

}  // namespace

std::optional<std::string> settings_path(App& app) {
  std::string dir = app.host.app_data_dir();
  if (dir.empty()) return std::nullopt;
  return dir + "/settings.json";
}

std::optional<bool> settings_fill_ai(App& app) {
  auto settings = read_settings(app);
  if (!settings || !settings->is_object()) return std::nullopt;
  auto it = settings->find("fill_ai");
  if (it == settings->end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

FileStatus set_fill_ai(App& app, bool on) {
  auto path = settings_path(app);
  if (!path) return FileStatus::failure("app data dir unavailable");
  auto settings = read_settings(app);
  if (!settings || !settings->is_object()) settings = nlohmann::json::object();
  (*settings)["fill_ai"] = on;
  // Parsed text is valid UTF-8, so writing it back cannot fail.
  std::string text = settings->dump(2);
  if (FileStatus dir = make_dirs(app.host.app_data_dir()); !dir.ok) return dir;
  return write_file_atomic(*path, text);
}

}  // namespace zindle
