#include "talks/state.h"

#include <chrono>

#include <nlohmann/json.hpp>

#include "common/app_data.h"

namespace zindle {

std::optional<std::string> talks_state_file(Core& app) {
  return app_data_path(app.host, TALKS_STATE_FILE);
}

void talks_save_fp(Core& app, const std::string& fp) {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  nlohmann::json state = {{"at", std::chrono::duration_cast<std::chrono::seconds>(now).count()},
                          {"fingerprint", fp}};
  // The fingerprint comes back from the page and may hold any bytes; the writer would throw on
  // text that is not UTF-8.
  std::string text = state.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  static_cast<void>(write_app_file(app.host, TALKS_STATE_FILE, text));
}

void talks_restore_fp(TalksState& app) {
  std::string fp;
  if (auto state = read_app_json(app.core.host, TALKS_STATE_FILE); state && state->is_object()) {
    if (auto it = state->find("fingerprint"); it != state->end() && it->is_string()) {
      fp = it->get<std::string>();
    }
  }
  std::lock_guard lock(app.talks.fingerprint_mu);
  app.talks.fingerprint = std::move(fp);
}

}  // namespace zindle
