/*
 * Forwards scripts to the host in the page or the engine world, but only while the main window
 * exists; scripts meant for the service also need the view to show the service's origin, and they
 * are wrapped in an origin check.
 */
#include "core/eval.h"

#include "core/documents.h"

namespace zindle {

void eval_main(Core& app, const std::string& script) { eval_in(app, "main", script); }

void eval_in(Core& app, const std::string& label, const std::string& script) {
  if (!app.host.has_window("main")) return;
  app.host.eval(label, script, ScriptWorld::page);
}

void eval_for_service(Core& app, const std::string& label, const std::string& script) {
  // The profile tab skips both the origin check and the wrapper.
  if (label == PROFILE_LABEL) return eval_in(app, label, script);
  if (!shows_service(app, label)) return;
  eval_in(app, label, only_in_origin(app.config.service_origin(), script));
}

void eval_engine(Core& app, const std::string& label, const std::string& script) {
  if (!app.host.has_window("main")) return;
  app.host.eval(label, script, ScriptWorld::engine);
}

}  // namespace zindle
