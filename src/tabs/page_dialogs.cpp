/*
 * Answers a tab's script dialogs without the engine's own dialog. The message goes to the page's
 * toast function through eval_engine, throttled per tab, and the answer depends only on the
 * dialog's kind.
 */
#include "tabs/page_dialogs.h"

#include <nlohmann/json.hpp>

#include "core/eval.h"
#include "core/replies.h"

namespace zindle {
namespace {

constexpr auto SHOW_EVERY = std::chrono::milliseconds(500);

void show_message(TabsState& app, const std::string& label, const std::string& message) {
  {
    std::lock_guard lock(app.dialogs.mu);
    auto now = app.core.now();
    // A tab's first message always shows. Later ones show only once 500 ms have passed since the
    // last shown one, which then restarts the interval.
    auto [it, fresh] = app.dialogs.last_shown.try_emplace(label, now);
    if (!fresh) {
      if (now - it->second < SHOW_EVERY) return;
      it->second = now;
    }
  }
  std::string text =
      nlohmann::json(message).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  eval_engine(app.core, label,
              escape_line_separators("window.__zindleSay&&window.__zindleSay(" + text + ");"));
}

}  // namespace

DialogAnswer answer_page_dialog(TabsState& app, const std::string& label,
                                const DialogRequest& request) {
  show_message(app, label, request.message);
  switch (request.kind) {
    case DialogKind::alert:
      return {};
    case DialogKind::prompt:
      return {true, request.default_text};
    case DialogKind::confirm:
    case DialogKind::leave:
      return {true, ""};
  }
  return {};
}

}  // namespace zindle
