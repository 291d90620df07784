/*
 * Queues attachment reads per tab and keeps at most one consent dialog open for each tab.
 * with_consent answers at once from earlier decisions or queues the read. advance walks the queue,
 * delivering decided or stale reads, and asks about the first undecided one. answered records the
 * user's choice and advances again. All shared state sits in AttachConsent under one mutex, and
 * callbacks and dialogs run only after the lock is released, so a callback may call back into this
 * code.
 */
#include "attach/consent.h"

#include "common/log.h"
#include "core/documents.h"

namespace zindle {
namespace {

const char* kind_name(const std::string& kind) {
  if (kind == "photo") return "证件照";
  if (kind == "life") return "生活照";
  if (kind == "cert") return "证书";
  if (kind == "resume") return "简历";
  // Unknown kinds get the generic label rather than failing.
  return "附件";
}

Question consent_question(const ConsentRequest& r) {
  Question q;
  q.title = "允许网站读取附件？";
  q.text = "网站「" + r.origin + "」要读取你的附件「" + r.name + "」（" + kind_name(r.kind) +
           "），放进它的表单。\n允许后，在程序关闭前这个网站可以再次读取这个附件。";
  q.accept = "允许";
  q.refuse = "不允许";
  return q;
}

// Hands a decision to its read, unless the document that asked is gone or about to go: it is no
// longer there to receive it.
void deliver(AttachState& app, const std::string& label, AttachConsent::Waiting& read,
             bool allowed) {
  if (is_current_document(app.core, label, read.token)) read.then(allowed);
}

void answered(AttachState& app, const std::string& label, bool yes);

// Delivers the tab's waiting reads that earlier answers decided, drops those whose document has
// gone, up to the first that needs a question, and asks that one.
void advance(AttachState& app, const std::string& label) {
  auto& consent = app.attach_consent;
  for (;;) {
    AttachConsent::Waiting next;
    Question question;
    bool allowed = false;
    {
      std::lock_guard lock(consent.mu);
      auto it = consent.waiting.find(label);
      if (it == consent.waiting.end()) return;
      if (it->second.empty()) {
        consent.waiting.erase(it);
        return;
      }
      auto& head = it->second.front();
      std::pair key{head.origin, head.id};
      bool decided = consent.allowed.count(key) || consent.refused.count(key);
      // The head leaves the queue when an earlier answer decided it or when its document is gone.
      // For a gone document, deliver then drops it.
      if (decided || !is_current_document(app.core, label, head.token)) {
        allowed = consent.allowed.count(key) > 0;
        next = std::move(head);
        it->second.pop_front();
      } else {
        question = head.question;
      }
    }
    // Nothing was popped, so the head is undecided. Its question is shown and the head stays
    // queued until answered runs.
    if (!next.then) {
      app.core.host.ask(question, [&app, label](bool yes) { answered(app, label, yes); });
      return;
    }
    deliver(app, label, next, allowed);
  }
}

void answered(AttachState& app, const std::string& label, bool yes) {
  auto& consent = app.attach_consent;
  AttachConsent::Waiting read;
  {
    std::lock_guard lock(consent.mu);
    auto it = consent.waiting.find(label);
    // The front is the read whose question is open: with_consent only appends while a question is
    // pending, and advance stops at that read.
    if (it == consent.waiting.end() || it->second.empty()) return;
    read = std::move(it->second.front());
    it->second.pop_front();
    (yes ? consent.allowed : consent.refused).insert({read.origin, read.id});
  }
  desktop_log("attach consent " + read.origin + " " + read.id + (yes ? " allowed" : " refused"));
  deliver(app, label, read, yes);
  advance(app, label);
}

}  // namespace

void with_consent(AttachState& app, const std::string& label, const ConsentRequest& request,
                  const std::function<void()>& waits, std::function<void(bool allowed)> then) {
  auto& consent = app.attach_consent;
  std::function<void(bool)> now;
  bool allowed = false, ask = false;
  {
    std::lock_guard lock(consent.mu);
    auto& queue = consent.waiting[label];
    std::pair key{request.origin, request.id};
    // The shortcut is taken only when the queue is empty, so a decided read never overtakes
    // earlier reads of the tab that still wait.
    if (queue.empty() && (consent.allowed.count(key) || consent.refused.count(key))) {
      consent.waiting.erase(label);
      allowed = consent.allowed.count(key) > 0;
      now = std::move(then);
    } else {
      // A question opens only for a read that arrives at an empty queue. Later reads wait behind
      // the open dialog.
      ask = queue.empty();
      queue.push_back({request.origin, request.token, request.id, consent_question(request),
                       std::move(then)});
    }
  }
  if (now) return now(allowed);
  // `waits` runs before advance, so the page learns it is waiting before the dialog can appear.
  waits();
  if (ask) advance(app, label);
}

void consent_new_fill(AttachState& app, const std::string& origin) {
  auto& consent = app.attach_consent;
  std::lock_guard lock(consent.mu);
  // Only refusals are forgotten; what the user allowed for the origin stays.
  std::erase_if(consent.refused, [&](const auto& key) { return key.first == origin; });
}

}  // namespace zindle
