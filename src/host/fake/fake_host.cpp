#include "host/fake/fake_host.h"

namespace zindle {

std::vector<std::string> FakeHost::labels() {
  std::lock_guard lock(mu_);
  std::vector<std::string> out;
  for (const auto& [label, v] : views_) out.push_back(label);
  return out;
}

std::optional<FakeView> FakeHost::view(const std::string& label) {
  std::lock_guard lock(mu_);
  auto it = views_.find(label);
  if (it == views_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> FakeHost::scripts(const std::string& label) {
  std::lock_guard lock(mu_);
  auto it = views_.find(label);
  return it == views_.end() ? std::vector<std::string>{} : it->second.scripts;
}

std::vector<std::string> FakeHost::engine_scripts(const std::string& label) {
  std::lock_guard lock(mu_);
  auto it = views_.find(label);
  return it == views_.end() ? std::vector<std::string>{} : it->second.engine_scripts;
}

void FakeHost::clear_scripts() {
  std::lock_guard lock(mu_);
  for (auto& [label, v] : views_) {
    v.scripts.clear();
    v.engine_scripts.clear();
  }
}

void FakeHost::set_url(const std::string& label, const std::string& url) {
  std::lock_guard lock(mu_);
  if (auto it = views_.find(label); it != views_.end()) it->second.url = url;
}

bool FakeHost::navigate(const std::string& label, const std::string& url, bool redirect) {
  NavigationHandler handler;
  {
    std::lock_guard lock(mu_);
    auto it = views_.find(label);
    if (it == views_.end() || !it->second.spec.on_navigate) return true;
    handler = it->second.spec.on_navigate;
  }
  return handler(Navigation{url, redirect});
}

void FakeHost::set_title(const std::string& label, const std::string& title) {
  TitleHandler handler;
  {
    std::lock_guard lock(mu_);
    auto it = views_.find(label);
    if (it == views_.end() || !it->second.spec.on_title) return;
    handler = it->second.spec.on_title;
  }
  handler(title);
}

void FakeHost::send(const WindowEvent& event) {
  if (on_event_) on_event_(event);
}

HostResult FakeHost::create_window(const std::string& label, const WindowSpec& window,
                                   const WebViewSpec& view) {
  std::lock_guard lock(mu_);
  if (!window_label_.empty()) return {false, "the window exists already"};
  window_label_ = label;
  window_spec = window;
  views_[view.label] = FakeView{
      view, {0, 0, window.inner_size.width, window.inner_size.height}, view.url, {}, {}, false};
  return {};
}

bool FakeHost::has_window(const std::string& label) {
  std::lock_guard lock(mu_);
  return !window_label_.empty() && label == window_label_;
}

void FakeHost::set_window_event_handler(std::function<void(const WindowEvent&)> handler) {
  on_event_ = std::move(handler);
}

HostResult FakeHost::add_child_webview(const WebViewSpec& view, const Rect& bounds) {
  std::lock_guard lock(mu_);
  if (fail_child_views) return {false, "refused by the test"};
  if (window_label_.empty()) return {false, "no window"};
  if (views_.count(view.label)) return {false, "a web view with this label exists already"};
  views_[view.label] = FakeView{view, bounds, view.url, {}, {}, false};
  return {};
}

bool FakeHost::has_webview(const std::string& label) {
  std::lock_guard lock(mu_);
  return views_.count(label) > 0;
}

void FakeHost::set_webview_position(const std::string& label, double x, double y) {
  std::lock_guard lock(mu_);
  if (auto it = views_.find(label); it != views_.end()) {
    it->second.bounds.x = x;
    it->second.bounds.y = y;
  }
}

void FakeHost::set_webview_size(const std::string& label, double width, double height) {
  std::lock_guard lock(mu_);
  if (auto it = views_.find(label); it != views_.end()) {
    it->second.bounds.width = width;
    it->second.bounds.height = height;
  }
}

void FakeHost::close_webview(const std::string& label) {
  std::lock_guard lock(mu_);
  views_.erase(label);
}

void FakeHost::eval(const std::string& label, const std::string& script, ScriptWorld world) {
  std::lock_guard lock(mu_);
  auto it = views_.find(label);
  if (it == views_.end()) return;
  auto& log = world == ScriptWorld::engine ? it->second.engine_scripts : it->second.scripts;
  log.push_back(script);
}

void FakeHost::set_back_forward_gestures(const std::string& label, bool enabled) {
  std::lock_guard lock(mu_);
  if (auto it = views_.find(label); it != views_.end()) it->second.gestures = enabled;
}

std::optional<std::string> FakeHost::webview_url(const std::string& label) {
  std::lock_guard lock(mu_);
  auto it = views_.find(label);
  if (it == views_.end()) return std::nullopt;
  return it->second.url;
}

std::optional<std::vector<Cookie>> FakeHost::cookies(const std::string& label,
                                                     const std::string&) {
  std::lock_guard lock(mu_);
  if (!views_.count(label)) return std::nullopt;
  return cookie_jar;
}

void FakeHost::ask(const Question& question, std::function<void(bool)> answer) {
  {
    std::lock_guard lock(mu_);
    questions_.push_back(question);
    if (!window_label_.empty()) {
      open_answers_.push_back(std::move(answer));
      return;
    }
  }
  answer(false);
}

std::vector<Question> FakeHost::questions() {
  std::lock_guard lock(mu_);
  return questions_;
}

size_t FakeHost::open_questions() {
  std::lock_guard lock(mu_);
  return open_answers_.size();
}

bool FakeHost::answer(bool yes) {
  std::function<void(bool)> answer;
  {
    std::lock_guard lock(mu_);
    if (open_answers_.empty()) return false;
    answer = std::move(open_answers_.front());
    open_answers_.pop_front();
  }
  // Outside the lock: the answer may evaluate scripts or ask again.
  answer(yes);
  return true;
}

void FakeHost::close_window() {
  std::deque<std::function<void(bool)>> unanswered;
  {
    std::lock_guard lock(mu_);
    ++closed;
    window_label_.clear();
    views_.clear();
    unanswered.swap(open_answers_);
  }
  // The dialogs go with the window.
  for (auto& answer : unanswered) answer(false);
}

}  // namespace zindle
