#include "ai_plan/config.h"

namespace zindle {

// Replaced by the configuration loader when settings.json and fill-ai.json are read.
std::optional<AiConfig> load_cfg(App&) { return std::nullopt; }

}  // namespace zindle
