// Script dialogs of a tab's page and of every frame in it. The tab has no dialog of its own:
// the message shows in the fill engine's toast, at most one every half second, and the dialog is
// answered at once as the page's own replaced dialogs answer (alert and prompt as if seen, with
// the prompt's default; confirm and leaving the page with yes). A frame calling them in a loop
// holds nobody.
#pragma once

#include <string>

#include "tabs/state.h"

namespace zindle {

// The answer the program gives a dialog of the tab `label`, after showing its message.
DialogAnswer answer_page_dialog(TabsState& app, const std::string& label,
                                const DialogRequest& request);

}  // namespace zindle
