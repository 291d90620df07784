/*
 * Implements the recording host behind one mutex. views_ maps each label to a FakeView that stores
 * its bounds, shown URL, evaluated scripts and recorded input. Most methods look up the label and
 * quietly do nothing, or return an empty result, when it is absent. Simulated events (loads,
 * navigations, dialogs, engine messages, titles) copy the stored handler under the lock and call
 * it after releasing it, because mu_ is not recursive and a handler may call back into the host.
 * Only one window exists at a time: create_window sets window_label_, and close_window clears it
 * along with every view and answers each open question with false. FakeInputTarget reads the same
 * views and switches to stand in for a platform's input target.
 */
#include "host/fake/fake_host.h"

namespace zindle {

// The fake's views as input targets: events are recorded, and the view's bounds, covers and the
// host's switches decide what a real platform would.
class FakeInputTarget final : public InputTarget {
 public:
  // Holds a reference to the host; with_input keeps it on its own stack only while fn runs.
  FakeInputTarget(FakeHost& host, std::string label) : host_(host), label_(std::move(label)) {}

  bool window_active() override { return host_.window_active; }

  // The view's CSS size is taken as its bounds' width and height; a view that is gone gives a
  // default Size.
  Size css_size() override {
    auto v = host_.view(label_);
    return v ? Size{v->bounds.width, v->bounds.height} : Size{};
  }

  // A point is hidden when it falls inside any cover, with left and top edges inclusive and right
  // and bottom edges exclusive: a cover at x 0 with width 10 hides x 9.5 but not x 10. A missing
  // view shows nothing.
  bool shows_at(double x, double y) override {
    auto v = host_.view(label_);
    if (!v) return false;
    for (const Rect& c : v->covers) {
      if (x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height) return false;
    }
    return true;
  }

  // Focus is always recorded; no switch refuses it.
  void focus() override { host_.record_input(label_, FocusInput{}); }

  bool send(const MouseInput& event) override { return made(event); }
  bool send(const KeyInput& event) override { return made(event); }

  bool insert_text(const std::string& text) override {
    // With text_insertable off, nothing is recorded and the call reports failure.
    if (!host_.text_insertable) return false;
    host_.record_input(label_, TextInput{text});
    return true;
  }

 private:
  // Shared by mouse and key events: turning events_made off makes both fail without leaving a
  // record.
  template <typename Event>
  bool made(const Event& event) {
    if (!host_.events_made) return false;
    host_.record_input(label_, event);
    return true;
  }

  FakeHost& host_;
  std::string label_;
};

// Labels come out in the map's sorted order, not in creation order.
std::vector<std::string> FakeHost::labels() {
  std::lock_guard lock(mu_);
  std::vector<std::string> out;
  for (const auto& [label, v] : views_) out.push_back(label);
  return out;
}

// Returns nullopt once the view is closed or the window is gone, since close_window clears every
// view.
std::optional<FakeView> FakeHost::view(const std::string& label) {
  std::lock_guard lock(mu_);
  auto it = views_.find(label);
  if (it == views_.end()) return std::nullopt;
  return it->second;
}

// An unknown label gives an empty list, the same as a view that has evaluated nothing.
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

// Empties both worlds' logs for every view but leaves the eval_result log untouched.
void FakeHost::clear_scripts() {
  std::lock_guard lock(mu_);
  for (auto& [label, v] : views_) {
    v.scripts.clear();
    v.engine_scripts.clear();
  }
}

// Only a commit changes the stored URL; started and abandoned events only reach the handler.
void FakeHost::emit_load(const std::string& label, const LoadEvent& event) {
  LoadHandler handler;
  {
    std::lock_guard lock(mu_);
    auto it = views_.find(label);
    if (it == views_.end()) return;
    if (event.stage == LoadStage::committed) it->second.url = event.url;
    // The handler is copied here and run after the lock is released; a load handler such as
    // make_load_handler's evaluates scripts, which lock mu_ again.
    handler = it->second.spec.on_load;
  }
  if (handler) handler(event);
}

// Always sends a started and committed pair, with no document handler that could refuse it, unlike
// arrive.
void FakeHost::set_url(const std::string& label, const std::string& url) {
  emit_load(label, {LoadStage::started, ""});
  emit_load(label, {LoadStage::committed, url});
}

void FakeHost::start_load(const std::string& label) { emit_load(label, {LoadStage::started, ""}); }

void FakeHost::abandon_load(const std::string& label) {
  emit_load(label, {LoadStage::abandoned, ""});
}

// Returns false without any load event when the view is unknown.
bool FakeHost::arrive(const std::string& label, const std::string& url) {
  DocumentHandler handler;
  {
    std::lock_guard lock(mu_);
    auto it = views_.find(label);
    if (it == views_.end()) return false;
    handler = it->second.spec.on_document;
  }
  emit_load(label, {LoadStage::started, ""});
  // A refusal ends the load as abandoned, so a document's loading flag is cleared again; without a
  // document handler, every arrival commits.
  if (handler && !handler(url)) {
    emit_load(label, {LoadStage::abandoned, ""});
    return false;
  }
  emit_load(label, {LoadStage::committed, url});
  return true;
}

// Returns nullopt both for an unknown view and for a view with no dialog handler.
std::optional<DialogAnswer> FakeHost::dialog(const std::string& label,
                                             const DialogRequest& request) {
  DialogHandler handler;
  {
    std::lock_guard lock(mu_);
    auto it = views_.find(label);
    if (it == views_.end() || !it->second.spec.on_dialog) return std::nullopt;
    handler = it->second.spec.on_dialog;
  }
  return handler(request);
}

std::string FakeHost::notice() {
  std::lock_guard lock(mu_);
  return notice_;
}

double FakeHost::notice_top() {
  std::lock_guard lock(mu_);
  return notice_top_;
}

void FakeHost::set_notice(const std::string& text, double top) {
  std::lock_guard lock(mu_);
  notice_ = text;
  notice_top_ = top;
}

std::vector<std::string> FakeHost::result_scripts(const std::string& label) {
  std::lock_guard lock(mu_);
  auto it = result_scripts_.find(label);
  return it == result_scripts_.end() ? std::vector<std::string>{} : it->second;
}

// The world is not recorded; every script for a known view is logged, even when no answer is set.
void FakeHost::eval_result(const std::string& label, const std::string& script, ScriptWorld,
                           std::function<void(std::optional<std::string>)> done) {
  bool found = false;
  {
    std::lock_guard lock(mu_);
    if (views_.count(label)) {
      found = true;
      result_scripts_[label].push_back(script);
    }
  }
  // done is called synchronously in every case: with nullopt for an unknown view or a missing
  // eval_answer, otherwise with eval_answer's result.
  if (!found || !eval_answer) return done(std::nullopt);
  done(eval_answer(label, script));
}

bool FakeHost::navigate(const std::string& label, const std::string& url, bool redirect,
                        bool user_gesture) {
  NavigationHandler handler;
  {
    std::lock_guard lock(mu_);
    auto it = views_.find(label);
    // An unknown view, or one without a navigation handler, allows the navigation.
    if (it == views_.end() || !it->second.spec.on_navigate) return true;
    handler = it->second.spec.on_navigate;
  }
  return handler(Navigation{url, redirect, user_gesture});
}

bool FakeHost::post_engine_message(const std::string& label, const std::string& message) {
  // The size check comes before the lookup, so an oversized message fails even for a view with a
  // handler, while a message of exactly MAX_ENGINE_MESSAGE_BYTES passes.
  if (message.size() > MAX_ENGINE_MESSAGE_BYTES) return false;
  EngineMessageHandler handler;
  {
    std::lock_guard lock(mu_);
    auto it = views_.find(label);
    // Without the view or a message handler, the message is dropped; otherwise the handler runs
    // and the call returns true.
    if (it == views_.end() || !it->second.spec.on_engine_message) return false;
    handler = it->second.spec.on_engine_message;
  }
  handler(message);
  return true;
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

// Delivers at once and synchronously; it needs only a handler, not a window.
void FakeHost::send(const WindowEvent& event) {
  if (on_event_) on_event_(event);
}

HostResult FakeHost::create_window(const std::string& label, const WindowSpec& window,
                                   const WebViewSpec& view) {
  std::lock_guard lock(mu_);
  // A second call fails, whatever its label, until close_window clears the label.
  if (!window_label_.empty()) return {false, "the window exists already"};
  window_label_ = label;
  window_spec = window;
  // The main view fills the window's inner size from the origin and starts out showing the spec's
  // URL; no load event is sent.
  views_[view.label] = FakeView{view, {0, 0, window.inner_size.width, window.inner_size.height},
                                view.url, {}, {}, false, {}, {}};
  return {};
}

// True only for the label the window was created with.
bool FakeHost::has_window(const std::string& label) {
  std::lock_guard lock(mu_);
  return !window_label_.empty() && label == window_label_;
}

void FakeHost::set_window_event_handler(std::function<void(const WindowEvent&)> handler) {
  on_event_ = std::move(handler);
}

HostResult FakeHost::add_child_webview(const WebViewSpec& view, const Rect& bounds) {
  std::lock_guard lock(mu_);
  // Checks run in this order: the test switch, then the window, then a duplicate label. Any
  // failure leaves views_ unchanged.
  if (fail_child_views) return {false, "refused by the test"};
  if (window_label_.empty()) return {false, "no window"};
  if (views_.count(view.label)) return {false, "a web view with this label exists already"};
  views_[view.label] = FakeView{view, bounds, view.url, {}, {}, false, {}, {}};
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

// Erasing an unknown label does nothing, and afterwards the view's logs and inputs read as empty.
void FakeHost::close_webview(const std::string& label) {
  std::lock_guard lock(mu_);
  views_.erase(label);
}

void FakeHost::eval(const std::string& label, const std::string& script, ScriptWorld world) {
  std::lock_guard lock(mu_);
  auto it = views_.find(label);
  if (it == views_.end()) return;
  // Any world other than the engine goes to the page log.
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
                                                     const std::string& url) {
  std::lock_guard lock(mu_);
  if (!views_.count(label)) return std::nullopt;
  // An exact URL match wins; any other URL, even one that differs only by a trailing slash, gets
  // cookie_jar.
  if (auto it = cookies_for_url.find(url); it != cookies_for_url.end()) return it->second;
  return cookie_jar;
}

std::vector<InputEvent> FakeHost::inputs(const std::string& label) {
  std::lock_guard lock(mu_);
  auto it = views_.find(label);
  return it == views_.end() ? std::vector<InputEvent>{} : it->second.inputs;
}

void FakeHost::cover(const std::string& label, const Rect& area) {
  std::lock_guard lock(mu_);
  if (auto it = views_.find(label); it != views_.end()) it->second.covers.push_back(area);
}

// Input for a view that is gone is dropped.
template <typename Event>
void FakeHost::record_input(const std::string& label, const Event& event) {
  std::lock_guard lock(mu_);
  // Made in place: a temporary variant trips a false maybe-uninitialized warning of GCC 12.
  if (auto it = views_.find(label); it != views_.end()) {
    it->second.inputs.emplace_back(std::in_place_type<Event>, event);
  }
}

// Takes any label; each call is counted, and the window becomes active only when focus_granted is
// set. It never makes the window inactive.
void FakeHost::focus_webview(const std::string&) {
  ++focus_requests;
  if (focus_granted) window_active = true;
}

// Returns nullopt without a window; otherwise the switch as it stands, read after the lock is
// released.
std::optional<bool> FakeHost::is_window_active() {
  {
    std::lock_guard lock(mu_);
    if (window_label_.empty()) return std::nullopt;
  }
  return window_active.load();
}

HostResult FakeHost::with_input(const std::string& label,
                               std::function<void(const InputSite&)> fn) {
  // An input_error fails the call before anything else, and fn never runs.
  if (input_error) return {false, *input_error};
  if (hold_input) {
    std::lock_guard lock(mu_);
    // A held closure would get a default InputSite rather than the site of the view, and the call
    // still reports success.
    held_inputs_.push_back([fn = std::move(fn)] { fn(InputSite{}); });
    return {};
  }
  InputSite site;
  {
    std::lock_guard lock(mu_);
    site.window = !window_label_.empty();
    // site.view needs both the window and the label in views_.
    site.view = site.window && views_.count(label) > 0;
  }
  // The target lives on this stack frame, so site.target must not be kept after fn returns.
  FakeInputTarget target(*this, label);
  // target_gone leaves the target null while window and view still report true.
  if (site.view && !target_gone) site.target = &target;
  fn(site);
  return {};
}

void FakeHost::ask(const Question& question, std::function<void(bool)> answer) {
  {
    std::lock_guard lock(mu_);
    // Every question is logged, whether or not it will ever be answered.
    questions_.push_back(question);
    if (!window_label_.empty()) {
      open_answers_.push_back(std::move(answer));
      return;
    }
  }
  // Without a window the answer is false at once, given after the lock is released so the callback
  // may use the host.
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
    // Oldest first: answers are kept in asking order and popped from the front.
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
    // Counts calls, not windows: closing with no window still increments it.
    ++closed;
    window_label_.clear();
    views_.clear();
    // The answers are taken out under the lock and each is called with false after it. A callback
    // that asks again finds no window and is answered false at once.
    unanswered.swap(open_answers_);
  }
  // The dialogs go with the window.
  for (auto& answer : unanswered) answer(false);
}

}  // namespace zindle
