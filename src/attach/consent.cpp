#include "attach/consent.h"

#include "common/log.h"
#include "common/url.h"

namespace zindle {
namespace {

const char* kind_name(const std::string& kind) {
  if (kind == "photo") return "证件照";
  if (kind == "life") return "生活照";
  if (kind == "cert") return "证书";
  if (kind == "resume") return "简历";
  return "附件";
}

Question consent_question(const ConsentRequest& r) {
  Question q;
  q.title = "允许网站读取附件？";
  q.text = "网站「" + r.site + "」要读取你的附件「" + r.name + "」（" + kind_name(r.kind) +
           "），放进它的表单。\n允许后，在程序关闭前这个网站可以再次读取这个附件。";
  q.accept = "允许";
  q.refuse = "不允许";
  return q;
}

// Hands a decision to its read, unless the tab has moved on to another site (or is gone): the
// page that asked is no longer there to receive it.
void deliver(App& app, const std::string& label, AttachConsent::Waiting& read, bool allowed) {
  if (site_of(app, label) == read.site) read.then(allowed);
}

void answered(App& app, const std::string& label, bool yes);

// Delivers the tab's waiting reads that earlier answers allowed, up to the first that needs a
// question, and asks that one.
void advance(App& app, const std::string& label) {
  auto& consent = app.attach_consent;
  for (;;) {
    AttachConsent::Waiting next;
    Question question;
    {
      std::lock_guard lock(consent.mu);
      auto it = consent.waiting.find(label);
      if (it == consent.waiting.end()) return;
      if (it->second.empty()) {
        consent.waiting.erase(it);
        return;
      }
      auto& head = it->second.front();
      if (!consent.allowed.count({head.site, head.id})) {
        question = head.question;
      } else {
        next = std::move(head);
        it->second.pop_front();
      }
    }
    if (!next.then) {
      app.host.ask(question, [&app, label](bool yes) { answered(app, label, yes); });
      return;
    }
    deliver(app, label, next, true);
  }
}

void answered(App& app, const std::string& label, bool yes) {
  auto& consent = app.attach_consent;
  AttachConsent::Waiting read;
  {
    std::lock_guard lock(consent.mu);
    auto it = consent.waiting.find(label);
    if (it == consent.waiting.end() || it->second.empty()) return;
    read = std::move(it->second.front());
    it->second.pop_front();
    if (yes) consent.allowed.insert({read.site, read.id});
  }
  desktop_log("attach consent " + read.site + " " + read.id + (yes ? " allowed" : " refused"));
  deliver(app, label, read, yes);
  advance(app, label);
}

}  // namespace

std::optional<std::string> site_of(App& app, const std::string& label) {
  auto url = app.host.webview_url(label);
  if (!url) return std::nullopt;
  auto parsed = parse_url(*url);
  if (parsed && !parsed->host.empty()) return parsed->host;
  return *url;
}

void with_consent(App& app, const std::string& label, const ConsentRequest& request,
                  const std::function<void()>& waits, std::function<void(bool allowed)> then) {
  auto& consent = app.attach_consent;
  std::function<void(bool)> now;
  bool ask = false;
  {
    std::lock_guard lock(consent.mu);
    auto& queue = consent.waiting[label];
    if (queue.empty() && consent.allowed.count({request.site, request.id}) > 0) {
      consent.waiting.erase(label);
      now = std::move(then);
    } else {
      ask = queue.empty();
      queue.push_back({request.site, request.id, consent_question(request), std::move(then)});
    }
  }
  if (now) return now(true);
  waits();
  if (ask) advance(app, label);
}

}  // namespace zindle
