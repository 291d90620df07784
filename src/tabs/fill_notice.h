// The program's own notice of a running fill: drawn by the window over the strip, naming the site
// being filled, from the moment a tab's fill engine says it starts until it says it has ended, or
// the tab's document goes. A page can restyle, hide or cover anything of its own, but not this,
// so no page can fill in the user's data unseen.
#pragma once

#include <string>
#include <vector>

#include "tabs/state.h"

namespace zindle {

// Logical pixels from the window's top edge to the notice: inside the strip.
inline constexpr double FILL_NOTICE_TOP = 7;

// The notice's text for the sites being filled; empty when none is.
std::string fill_notice_text(const std::vector<std::string>& sites);

// The engine of the tab `label` started a fill of the document the tab shows.
void fill_started(TabsState& app, const std::string& label);
// That fill ended, or the tab's document or the tab itself is gone.
void fill_ended(TabsState& app, const std::string& label);

}  // namespace zindle
