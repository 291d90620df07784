// The native input service: when a page ignores script-made events, the fill engine asks for a
// click, typed text or a key press, and this service makes them as real input events in the
// requesting tab's own web view, which the page receives as the user's (isTrusted). Nothing is
// ever sent to the window system or to another window.
//
// Each request runs on a thread of its own: it is checked (precheck), the window is brought to
// the front, and every event hops to the main thread, where the view is checked again before the
// event is handed over. The outcome goes back to the page's engine as
// __zindleNativeDone(id, ok, message), and one "[native] …" line goes to standard error.
#pragma once

#include <cstdint>
#include <string>

#include "core/core.h"
#include "core/hook_request.h"
#include "native_input/request.h"

namespace zindle {

// The tab `label` asked for native input (bridge action "native"). Returns at once: a request
// that does not parse is answered right away, any other is run on a worker thread.
void tab_native(Core& app, const std::string& label, const HookRequest& request);

struct NativeOutcome {
  bool ok = false;
  std::string msg;
  bool operator==(const NativeOutcome&) const = default;
};

// Brings the window to the front and makes the request's events in the tab `label`, with the
// request's pacing. Assumes precheck passed. Success messages: "clicked@X,Y" (whole CSS pixels),
// "typed N chars", "key NAME".
NativeOutcome perform(Core& app, const std::string& label, const NativeReq& req);

// The reply evaluated in the tab's engine world.
std::string native_reply_script(uint64_t id, const NativeOutcome& outcome);
// The diagnostic line, without its "[native] " prefix.
std::string native_log_text(uint64_t id, NativeOp op, const NativeOutcome& outcome);

}  // namespace zindle
