#include "main/profile/actions.h"

#include <nlohmann/json.hpp>

#include "ai_plan/settings.h"
#include "common/json.h"
#include "main/profile/delivery.h"
#include "main/profile/profile_tab.h"
#include "main/profile/store.h"
#include "main/shell/bridge.h"
#include "main/shell/callbacks.h"

namespace zindle {

void profile_save(App& app, const std::string& reply_label, const std::string* data) {
  std::optional<nlohmann::json> profile = data ? parse_json(*data) : std::nullopt;
  bool ok = profile && save_profile(app, *profile).ok;
  // Every page has the new profile before the sender hears "ok".
  if (ok) push_profile(app);
  eval_for_service(app, reply_label, profile_saved_script(ok));
}

void settings_get(App& app) {
  nlohmann::json reply = {{"fill_ai", settings_fill_ai(app).value_or(true)}};
  eval_in(app, PROFILE_LABEL, settings_script(reply.dump()));
}

void settings_set(App& app, const std::string* fill_ai) {
  bool ok = false;
  if (fill_ai && (*fill_ai == "true" || *fill_ai == "false")) {
    ok = set_fill_ai(app, *fill_ai == "true").ok;
  }
  if (ok) push_profile(app);
  eval_in(app, PROFILE_LABEL, settings_saved_script(ok));
}

}  // namespace zindle
