/*
 * Reads and writes the single `fill_ai` switch in the app-data settings file, parsing the file
 * again on every read and keeping its other members on write.
 */
#include "ai_plan/settings.h"

#include "common/app_data.h"

namespace zindle {
namespace {

constexpr std::string_view SETTINGS_FILE = "settings.json";

}  // namespace

std::optional<std::string> settings_path(Core& app) {
  return app_data_path(app.host, SETTINGS_FILE);
}

std::optional<bool> settings_fill_ai(Core& app) {
  auto settings = read_app_json(app.host, SETTINGS_FILE);
  if (!settings || !settings->is_object()) return std::nullopt;
  auto it = settings->find("fill_ai");
  if (it == settings->end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

FileStatus set_fill_ai(Core& app, bool on) {
  if (!settings_path(app)) return FileStatus::failure("app data dir unavailable");
  auto settings = read_app_json(app.host, SETTINGS_FILE);
  // A missing, unreadable or non-object file starts again as an empty object, so its former
  // content is lost when the switch is written.
  if (!settings || !settings->is_object()) settings = nlohmann::json::object();
  (*settings)["fill_ai"] = on;
  // Parsed text is valid UTF-8, so writing it back cannot fail.
  return write_app_file(app.host, SETTINGS_FILE, settings->dump(2));
}

}  // namespace zindle
