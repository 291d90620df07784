/*
 * Builds paths under the host's app-data directory, reads files there as JSON and writes them
 * atomically through the file and JSON helpers. An empty directory from the host makes every call
 * fail.
 */
#include "common/app_data.h"

#include "common/json.h"

namespace zindle {

std::optional<std::string> app_data_path(Host& host, std::string_view name) {
  std::string dir = host.app_data_dir();
  if (dir.empty()) return std::nullopt;
  return dir + "/" + std::string(name);
}

std::optional<nlohmann::json> read_app_json(Host& host, std::string_view name) {
  auto path = app_data_path(host, name);
  if (!path) return std::nullopt;
  auto text = read_file(*path);
  if (!text) return std::nullopt;
  return parse_json(*text);
}

FileStatus write_app_file(Host& host, std::string_view name, std::string_view text) {
  std::string dir = host.app_data_dir();
  if (dir.empty()) return FileStatus::failure("app data dir unavailable");
  std::string path = dir + "/" + std::string(name);
  if (FileStatus made = make_dirs(dir); !made.ok) return made;
  // With name "sub/a.json" the last slash lies past dir, so dir/sub is created too. For "a.json"
  // it sits at dir.size(), and nothing more is made.
  if (size_t slash = path.rfind('/'); slash > dir.size()) {
    if (FileStatus sub = make_dirs(path.substr(0, slash)); !sub.ok) return sub;
  }
  return write_file_atomic(path, text);
}

}  // namespace zindle
