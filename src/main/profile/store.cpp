#include "main/profile/store.h"

#include <fstream>
#include <sstream>

namespace zindle {

std::optional<std::string> profile_path(App& app) {
  std::string dir = app.host.app_data_dir();
  if (dir.empty()) return std::nullopt;
  return dir + "/fill-profile.json";
}

nlohmann::json load_profile(App& app) {
  auto path = profile_path(app);
  if (!path) return nlohmann::json::object();
  std::ifstream in(*path, std::ios::binary);
  if (!in) return nlohmann::json::object();
  std::ostringstream text;
  text << in.rdbuf();
  nlohmann::json value = nlohmann::json::parse(text.str(), nullptr, false);
  if (value.is_discarded()) return nlohmann::json::object();
  return value;
}

}  // namespace zindle
