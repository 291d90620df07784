// Reactions to the main window's events: layout and page callbacks on resize and focus changes.
#pragma once

#include "main/app.h"

namespace zindle {

void handle_window_event(App& app, const WindowEvent& event);

}  // namespace zindle
