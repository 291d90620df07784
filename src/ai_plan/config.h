// The AI fill configuration: whether AI planning is on, and with which settings.
#pragma once

#include <optional>

#include "main/app.h"

namespace zindle {

struct AiConfig {};

// The configuration in force now, or nullopt when AI planning is off.
std::optional<AiConfig> load_cfg(App& app);

}  // namespace zindle
