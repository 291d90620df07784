// The bridge actions of the profile and the AI switch. Each replies in the web view that sent it.
#pragma once

#include <string>

#include "core/core.h"

namespace zindle {

// Saves the profile given as JSON text in `data` (nullptr when the request has none); on success
// delivers it to every page, then replies "ok", else replies "error" and leaves the file as it was.
void profile_save(Core& app, const std::string& reply_label, const std::string* data);
// Answers the profile tab with the AI switch; an unset switch counts as on.
void settings_get(Core& app);
// Stores the AI switch from "true" or "false" (anything else, or nullptr, is refused); on success
// delivers the profile again so that every tab learns the new switch. Replies "ok" or "error".
void settings_set(Core& app, const std::string* fill_ai);

}  // namespace zindle
