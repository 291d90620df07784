// The user's consent before a site receives an attachment. Any site shown in the active tab can
// ask for one, so the program asks the user in a dialog of its own which names the site and the
// file. Both are bound to the document that asked: the site is that document's exact origin,
// and an answer reaches only that document, while it is still the one the tab shows. A yes holds
// for that origin and that attachment until the program ends; a no until the next fill starts on
// that origin, so that a page cannot ask again and again until a hurried yes.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "core/core.h"

namespace zindle {

// Attachment reads from tabs that wait for the user's consent, and what the user allowed for the
// rest of the run.
struct AttachConsent {
  struct Waiting {
    std::string origin;
    std::string token;  // of the document that asked
    std::string id;
    Question question;
    std::function<void(bool allowed)> then;
  };
  std::mutex mu;
  std::set<std::pair<std::string, std::string>> allowed;  // (origin, attachment id)
  // What the user refused, until the next fill starts on that origin: a page cannot ask again and
  // again until a hurried yes.
  std::set<std::pair<std::string, std::string>> refused;
  // By tab label, in the order the tab asked; the first one's question is open.
  std::map<std::string, std::deque<Waiting>> waiting;
};

// The attachment subsystem's state.
struct AttachState {
  explicit AttachState(Core& core) : core(core) {}

  Core& core;
  AttachConsent attach_consent;
};

// What the dialog names, and the document that asked (its origin and token).
struct ConsentRequest {
  std::string origin;
  std::string token;
  std::string id;
  std::string name;
  std::string kind;
};

// Runs `then` with the user's decision on whether the origin may receive the attachment: at
// once when the user allowed (or refused) it before and none of the tab's earlier reads still
// waits, else once the user has answered (reads of one tab are decided in the order they came).
// A read that has to wait runs `waits` first, before any dialog shows. A read whose document is
// no longer the tab's current one (gone, or about to be replaced by a load) is dropped: no
// question for it, no decision delivered.
void with_consent(AttachState& app, const std::string& label, const ConsentRequest& request,
                  const std::function<void()>& waits, std::function<void(bool allowed)> then);

// A fill started on a page of `origin`: the user's earlier refusals for that origin no longer
// hold.
void consent_new_fill(AttachState& app, const std::string& origin);

}  // namespace zindle
