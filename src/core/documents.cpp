/*
 * Keeps each view's shown document in Core::documents, under its lock, and builds the guards that
 * tie a script to one origin or one document. The load handler marks a load as started or
 * abandoned. On a commit it replaces the whole entry with the new URL, its origin, a fresh token
 * and a cleared loading flag. For a tab it then sets that token as an engine-world global and runs
 * the commit callback, both outside the lock. The queries read a copy of the entry, and an entry
 * whose token is still empty counts as no document.
 */
#include "core/documents.h"

#include <nlohmann/json.hpp>

#include "common/random.h"
#include "common/url.h"
#include "core/eval.h"

namespace zindle {
namespace {

// JSON encoding yields a quoted and escaped string that reads as a JavaScript string literal, so
// the text is embedded as data.
std::string literal(std::string_view text) { return nlohmann::json(text).dump(); }

// The global that holds the document's token in the engine's world, where no page script
// reaches it.
constexpr const char* TOKEN_GLOBAL = "window.__zindleDoc";

}  // namespace

LoadHandler make_load_handler(Core& app, const std::string& label, bool engine,
                              std::function<void()> committed) {
  return [&app, label, engine, committed](const LoadEvent& event) {
    std::string token;
    {
      std::lock_guard lock(app.documents.mu);
      // operator[] creates an empty entry for a label not seen yet, so a started event before any
      // commit leaves an entry with an empty token.
      ShownDocument& doc = app.documents.by_label[label];
      switch (event.stage) {
        case LoadStage::started:
          doc.loading = true;
          return;
        case LoadStage::abandoned:
          doc.loading = false;
          return;
        case LoadStage::committed:
          doc = ShownDocument{event.url, url_origin(event.url), random_hex(16), false};
          token = doc.token;
          break;
      }
    }
    // Views created without the engine flag only get their entry updated; no script is evaluated
    // and the callback never runs.
    if (engine) {
      // Evaluated after the commit, so it lands in this document or a later one; a later one
      // gets its own token right after.
      eval_engine(app, label, std::string(TOKEN_GLOBAL) + "=" + literal(token) + ";");
      if (committed) committed();
    }
  };
}

std::optional<ShownDocument> document_of(Core& app, const std::string& label) {
  std::lock_guard lock(app.documents.mu);
  auto it = app.documents.by_label.find(label);
  // An empty token means nothing has committed yet, even when a started or abandoned event already
  // created the entry.
  if (it == app.documents.by_label.end() || it->second.token.empty()) return std::nullopt;
  return it->second;
}

void forget_document(Core& app, const std::string& label) {
  std::lock_guard lock(app.documents.mu);
  app.documents.by_label.erase(label);
}

bool shows_service(Core& app, const std::string& label) {
  auto doc = document_of(app, label);
  return doc && !doc->origin.empty() && doc->origin == app.config.service_origin();
}

bool is_current_document(Core& app, const std::string& label, const std::string& token) {
  auto doc = document_of(app, label);
  // An empty token never matches, and a load that has started but not yet committed or been
  // abandoned makes even the right token fail.
  return doc && !token.empty() && doc->token == token && !doc->loading;
}

std::string only_in_origin(std::string_view origin, std::string_view script) {
  std::string s = "if(location.origin===" + literal(origin) + "){";
  s.append(script).append("}");
  return s;
}

std::string only_in_document(std::string_view token, std::string_view script) {
  std::string s = std::string("if(") + TOKEN_GLOBAL + "===" + literal(token) + "){";
  s.append(script).append("}");
  return s;
}

}  // namespace zindle
