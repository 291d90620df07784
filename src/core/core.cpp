/*
 * Builds the shared core with a single tab, "main", that points at the configured base URL and is
 * active and just opened, plus a fresh random proof.
 */
#include "core/core.h"

#include "common/random.h"

namespace zindle {

Core::Core(Host& h, BuildConfig c) : host(h), config(std::move(c)), hook_proof(random_hex(16)) {
  tabs.order = {"main"};
  tabs.metas["main"] = TabMeta{config.base_url, "Zindle"};
  tabs.active = "main";
  tabs.last_open_at = now();
}

}  // namespace zindle
