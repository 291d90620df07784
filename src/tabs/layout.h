// Places the web views: the active tab under the strip, the other tabs at zero size, and the main
// web view either filling the window or cut down to the strip.
#pragma once

#include "core/core.h"

namespace zindle {

// The main window's content size in logical pixels (1280 x 840 physical and scale 1 when they
// cannot be read).
Size window_content_size(Core& app);
void layout(Core& app);

}  // namespace zindle
