#include "profile/actions.h"

#include <nlohmann/json.hpp>

// The AI switch is the AI plan's setting; the profile page is where the user sets it.
#include "ai_plan/settings.h"
#include "common/json.h"
#include "core/eval.h"
#include "profile/delivery.h"
#include "profile/profile_tab.h"
#include "profile/replies.h"
#include "profile/store.h"

namespace zindle {

void profile_save(Core& app, const std::string& reply_label, const std::string* data) {
  std::optional<nlohmann::json> profile = data ? parse_json(*data) : std::nullopt;
  bool ok = profile && save_profile(app, *profile).ok;
  // Every page has the new profile before the sender hears "ok".
  if (ok) push_profile(app);
  eval_for_service(app, reply_label, profile_saved_script(ok));
}

void settings_get(Core& app) {
  nlohmann::json reply = {{"fill_ai", settings_fill_ai(app).value_or(true)}};
  eval_in(app, PROFILE_LABEL, settings_script(reply.dump()));
}

void settings_set(Core& app, const std::string* fill_ai) {
  bool ok = false;
  if (fill_ai && (*fill_ai == "true" || *fill_ai == "false")) {
    ok = set_fill_ai(app, *fill_ai == "true").ok;
  }
  if (ok) push_profile(app);
  eval_in(app, PROFILE_LABEL, settings_saved_script(ok));
}

}  // namespace zindle
