// A recording host for tests: web views, evaluated scripts, geometry and window state are kept
// in memory and can be inspected; navigations are simulated by calling the stored handlers.
#pragma once

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "host/host.h"

namespace zindle {

struct FakeView {
  WebViewSpec spec;
  Rect bounds;
  std::string url;                          // the top-level document it shows
  std::vector<std::string> scripts;         // evaluated in the page world, in order
  std::vector<std::string> engine_scripts;  // evaluated in the fill engine's world, in order
  bool gestures = false;
  std::vector<InputEvent> inputs;  // handed to the view, in order
  std::vector<Rect> covers;        // where something else lies over the view, in its CSS pixels
};

class FakeHost final : public Host {
 public:
  // Test controls.
  std::optional<double> scale = 1.0;
  std::optional<Size> inner = Size{1280, 840};
  std::string data_dir;
  bool fail_child_views = false;
  bool fullscreen = false;
  bool maximized = false;
  int minimized = 0, drags = 0, closed = 0;
  double corner_radius = -1;
  std::vector<Cookie> cookie_jar;
  // The cookies a request to that exact URL would carry; cookie_jar answers for other URLs.
  std::map<std::string, std::vector<Cookie>> cookies_for_url;
  // Native input. The view's CSS size is its bounds' size.
  std::atomic<bool> window_active{true};
  std::atomic<bool> focus_granted{true};  // a focus request makes the window active
  std::atomic<int> focus_requests{0};
  std::atomic<bool> events_made{true};     // false: the platform cannot make mouse or key events
  std::atomic<bool> text_insertable{true};
  std::atomic<bool> target_gone{false};    // with_input finds the view but no target
  std::atomic<bool> hold_input{false};     // with_input keeps its closures and never runs them
  std::optional<std::string> input_error;  // with_input fails with this error
  // What eval_result hands back for a script in a view; unset: nullopt for every script.
  std::function<std::optional<std::string>(const std::string& label, const std::string& script)>
      eval_answer;

  // Inspection. Copies, so that tests can read them while other threads evaluate.
  std::vector<std::string> labels();
  std::optional<FakeView> view(const std::string& label);
  std::vector<std::string> scripts(const std::string& label);
  std::vector<std::string> engine_scripts(const std::string& label);
  void clear_scripts();
  // Simulates a navigation in the web view; returns the handler's answer (true when it has none).
  // A navigation's answer does not change what the view shows: set_url does.
  bool navigate(const std::string& label, const std::string& url, bool redirect = false,
                bool user_gesture = false);
  // The view's top frame commits a new document at `url` (load events included).
  void set_url(const std::string& label, const std::string& url);
  // A load of the view's top frame starts, or ends without committing.
  void start_load(const std::string& label);
  void abandon_load(const std::string& label);
  // A document arrives for the view's top frame from `url`: shown (committed) unless the view's
  // document handler refuses it. Returns whether it was shown.
  bool arrive(const std::string& label, const std::string& url);
  // A script dialog of the view's page or of a frame in it; nullopt when the view leaves dialogs
  // to the engine.
  std::optional<DialogAnswer> dialog(const std::string& label, const DialogRequest& request);
  // The notice drawn over the window ("" when none) and where.
  std::string notice();
  double notice_top();
  // Scripts given to eval_result, in order, with their world.
  std::vector<std::string> result_scripts(const std::string& label);
  // Simulates the fill engine posting on its private channel; false when the view has none.
  // Messages longer than MAX_ENGINE_MESSAGE_BYTES are dropped, as the real host drops them.
  bool post_engine_message(const std::string& label, const std::string& message);
  void set_title(const std::string& label, const std::string& title);
  void send(const WindowEvent& event);
  // Questions asked so far, the answered ones included, in order.
  std::vector<Question> questions();
  size_t open_questions();
  // Answers the oldest open question as the user would; false when none is open.
  bool answer(bool yes);
  std::vector<InputEvent> inputs(const std::string& label);
  // Something lies over the web view `label` at `area` (in the view's CSS pixels).
  void cover(const std::string& label, const Rect& area);

  HostResult create_window(const std::string& label, const WindowSpec& window,
                           const WebViewSpec& view) override;
  bool has_window(const std::string& label) override;
  void set_window_event_handler(std::function<void(const WindowEvent&)> handler) override;
  HostResult add_child_webview(const WebViewSpec& view, const Rect& bounds) override;
  bool has_webview(const std::string& label) override;
  void set_webview_position(const std::string& label, double x, double y) override;
  void set_webview_size(const std::string& label, double width, double height) override;
  void close_webview(const std::string& label) override;
  void eval(const std::string& label, const std::string& script, ScriptWorld world) override;
  void eval_result(const std::string& label, const std::string& script, ScriptWorld world,
                   std::function<void(std::optional<std::string>)> done) override;
  void set_back_forward_gestures(const std::string& label, bool enabled) override;
  std::optional<std::string> webview_url(const std::string& label) override;
  std::optional<std::vector<Cookie>> cookies(const std::string& label,
                                             const std::string& url) override;
  std::optional<double> scale_factor() override { return scale; }
  std::optional<Size> inner_size_physical() override { return inner; }
  std::optional<bool> is_fullscreen() override { return fullscreen; }
  void set_fullscreen(bool on) override { fullscreen = on; }
  std::optional<bool> is_maximized() override { return maximized; }
  void set_maximized(bool on) override { maximized = on; }
  void minimize() override { ++minimized; }
  void start_drag() override { ++drags; }
  void close_window() override;
  void set_corner_radius(double radius) override { corner_radius = radius; }
  void set_notice(const std::string& text, double top) override;
  void ask(const Question& question, std::function<void(bool)> answer) override;
  void focus_webview(const std::string& label) override;
  std::optional<bool> is_window_active() override;
  HostResult with_input(const std::string& label,
                        std::function<void(const InputSite&)> fn) override;
  void dispatch(std::function<void()> fn) override { fn(); }
  std::string app_data_dir() override { return data_dir; }
  int run() override { return 0; }

  WindowSpec window_spec;

 private:
  friend class FakeInputTarget;
  template <typename Event>
  void record_input(const std::string& label, const Event& event);

  std::mutex mu_;
  std::string window_label_;
  std::map<std::string, FakeView> views_;
  std::function<void(const WindowEvent&)> on_event_;
  std::vector<Question> questions_;
  std::deque<std::function<void(bool)>> open_answers_;
  std::vector<std::function<void()>> held_inputs_;
  std::string notice_;
  double notice_top_ = 0;
  std::map<std::string, std::vector<std::string>> result_scripts_;
  void emit_load(const std::string& label, const LoadEvent& event);
};

}  // namespace zindle
