// The user's consent before a site receives an attachment. Any site shown in the active tab can
// ask for one, so the program asks the user in a dialog of its own which names the site and the
// file; a yes holds for that site and that attachment until the program ends.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "main/app.h"

namespace zindle {

// What the dialog names: the site of the tab's page and the attachment.
struct ConsentRequest {
  std::string site;
  std::string id;
  std::string name;
  std::string kind;
};

// The site of the page the tab `label` shows, as the dialog names it: the host, or the whole
// address when it has none. nullopt when the tab is gone.
std::optional<std::string> site_of(App& app, const std::string& label);

// Runs `then` with the user's decision on whether the site may receive the attachment: at once
// when the user allowed it before and none of the tab's earlier reads still waits, else once
// the user has answered (reads of one tab are decided in the order they came). A read that has
// to wait runs `waits` first, before any dialog shows. A decision is dropped when the tab no
// longer shows that site.
void with_consent(App& app, const std::string& label, const ConsentRequest& request,
                  const std::function<void()>& waits, std::function<void(bool allowed)> then);

}  // namespace zindle
