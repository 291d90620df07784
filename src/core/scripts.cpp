#include "core/scripts.h"

#include <nlohmann/json.hpp>

#include "core/documents.h"
#include "page/embedded.h"

namespace zindle {
namespace {

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string literal(std::string_view text) { return nlohmann::json(text).dump(); }

}  // namespace

std::string page_text_for(const Core& app, std::string_view name) {
  std::string text(page_text(name));
  text = replace_all(std::move(text), literal("__ZINDLE_BASE_URL__"), literal(app.config.base_url));
  return replace_all(std::move(text), literal("__ZINDLE_HOOK_PROOF__"), literal(app.hook_proof));
}

// The proof and the strip exist on the service's own pages only: nothing of them runs in a
// document of any other origin, whichever view it is in.
std::string service_only(const Core& app, std::string_view script) {
  return only_in_origin(app.config.service_origin(), script);
}

std::vector<InitScript> main_view_scripts(const Core& app) {
  return {{service_only(app, page_text_for(app, "hook-proof")), ScriptWorld::page},
          {service_only(app, page_text("tab-strip")), ScriptWorld::page}};
}

std::vector<InitScript> tab_view_scripts(const Core& app) {
  return {{std::string(page_text("fill-bundle")), ScriptWorld::engine},
          {std::string(page_text("nav-keys")), ScriptWorld::engine},
          {service_only(app, page_text_for(app, "hook-proof")), ScriptWorld::page},
          {std::string(page_text("tab-dialogs")), ScriptWorld::page}};
}

}  // namespace zindle
