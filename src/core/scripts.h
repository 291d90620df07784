// The scripts the program gives each kind of web view at document start, with this run's values
// (the service's base URL, the hook proof) put in place of the placeholders the bundled page
// scripts carry.
#pragma once

#include <string>
#include <vector>

#include "core/core.h"
#include "host/host.h"

namespace zindle {

// The bundled script `name` with each JavaScript string literal "__ZINDLE_BASE_URL__" and
// "__ZINDLE_HOOK_PROOF__" replaced by this run's value, as a string literal.
std::string page_text_for(const Core& app, std::string_view name);

// The main web view: the hook proof and the tab strip, in the page world, run only in documents
// of the service's exact origin.
std::vector<InitScript> main_view_scripts(const Core& app);
// A web tab: the fill bundle and the navigation keys in the engine's world; the hook proof (on
// the service's origin only) and the replaced script dialogs and window.open in the page world.
std::vector<InitScript> tab_view_scripts(const Core& app);

}  // namespace zindle
