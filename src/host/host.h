// The web-view host: everything the program needs from the platform's windowing and web engine.
// The rest of the program sees only this interface, so it runs unchanged on the fake host in tests.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zindle {

struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

struct Size {
  double width = 0, height = 0;
};

// The page's own scripts run in the page world. The fill engine runs in a world of its own: it
// shares the document with the page but none of its script globals, so a page can neither read
// what the engine holds nor call its functions.
enum class ScriptWorld { page, engine };

struct InitScript {
  std::string source;
  ScriptWorld world = ScriptWorld::page;
};

struct Navigation {
  std::string url;
  // The server answered an earlier request with a redirect to this URL: the page did not ask
  // for it by itself.
  bool redirect = false;
  // The engine counts the navigation as the user's doing: it was started while a click or key
  // press of the user was being handled (or shortly after, as the engine judges it).
  bool user_gesture = false;
};

// Returns true to let the navigation go ahead, false to cancel it. Called on the main thread for
// top-level and sub-frame navigations alike, before any request is made.
using NavigationHandler = std::function<bool(const Navigation& navigation)>;
using TitleHandler = std::function<void(const std::string& title)>;
// A message posted on the fill engine's private channel. The channel exists only in the engine's
// script world, so neither a page's scripts nor any frame can post one.
using EngineMessageHandler = std::function<void(const std::string& message)>;
// Longer engine messages are dropped unread: no request of the engine comes near it.
inline constexpr size_t MAX_ENGINE_MESSAGE_BYTES = 2'097'152;

// The top frame's document: a load has started that may replace it, a new document took its
// place (at `url`), or the load ended without replacing it.
enum class LoadStage { started, committed, abandoned };
struct LoadEvent {
  LoadStage stage = LoadStage::started;
  std::string url;  // committed: the new document's address
};
// Called on the main thread, for the top frame only.
using LoadHandler = std::function<void(const LoadEvent& event)>;
// Called on the main thread before the top frame shows the document that arrived from `url`
// (after any redirects): false keeps the document the view shows, as if nothing had happened.
using DocumentHandler = std::function<bool(const std::string& url)>;

// A script dialog of a page or of any frame inside it: alert, confirm, prompt, or the question
// whether to leave the page.
enum class DialogKind { alert, confirm, prompt, leave };
struct DialogRequest {
  DialogKind kind = DialogKind::alert;
  std::string message;
  std::string default_text;  // prompt
};
struct DialogAnswer {
  bool confirmed = false;  // confirm, prompt (false: cancelled) and leave
  std::string text;        // prompt
};
// Called on the main thread instead of the engine's own dialog.
using DialogHandler = std::function<DialogAnswer(const DialogRequest& request)>;

struct WebViewSpec {
  std::string label;
  std::string url;
  std::vector<InitScript> init_scripts;   // document start, main frame only, in this order
  std::optional<std::string> user_agent;  // empty: the engine's default
  NavigationHandler on_navigate;
  TitleHandler on_title;                  // may be empty
  EngineMessageHandler on_engine_message;  // may be empty: the view then has no such channel
  LoadHandler on_load;                     // may be empty
  DocumentHandler on_document;             // may be empty: every document is shown
  DialogHandler on_dialog;                 // may be empty: the engine shows its own dialogs
  bool opaque_background = false;         // paint the window colour behind the page
  // The mouse's back and forward side buttons step through the view's history. The engine hands
  // them to pages as primary-button events, so the host takes them before the page does.
  bool side_buttons_navigate = false;
};

struct WindowSpec {
  std::string title;
  Size inner_size;
  Size min_inner_size;
  bool decorations = true;
  bool centred = true;
  unsigned background_rgb = 0xffffff;
};

enum class WindowEventKind { resized, focused, other };
struct WindowEvent {
  WindowEventKind kind = WindowEventKind::other;
  bool focused = false;  // for focused
};

struct Cookie {
  std::string name;
  std::string value;
};

// A yes-or-no question to the user, in a dialog of the main window.
struct Question {
  std::string title;
  std::string text;
  std::string accept;  // the button that answers yes
  std::string refuse;  // the button that answers no; closing the dialog answers no as well
};

struct HostResult {
  bool ok = true;
  std::string error;
};

// Input made by the program as the user's own: the platform's input events, handed to a web view
// of the main window inside this process (never through the window system, never to another
// window), so that the page receives them as trusted events.
struct FocusInput {
  bool operator==(const FocusInput&) const = default;
};
enum class MouseAction { move, press, release };  // press and release: the primary button
struct MouseInput {
  MouseAction action = MouseAction::move;
  double x = 0, y = 0;  // CSS pixels from the view's top-left corner
  bool operator==(const MouseInput&) const = default;
};
struct KeyInput {
  bool press = true;  // false: release
  // One character that a key of a US keyboard types (with shift where it needs it), or one of
  // "Tab", "Enter", "Escape", "ArrowUp", "ArrowDown", "Backspace".
  std::string key;
  bool shift = false;
  bool operator==(const KeyInput&) const = default;
};
// Text inserted as typing that no key of the keyboard makes (Chinese, emoji, symbols).
struct TextInput {
  std::string text;
  bool operator==(const TextInput&) const = default;
};
using InputEvent = std::variant<FocusInput, MouseInput, KeyInput, TextInput>;

// A web view of the main window as the target of input. Given to the closure of
// Host::with_input on the main thread and valid only during that call.
class InputTarget {
 public:
  virtual ~InputTarget() = default;
  // Whether the main window is the active window: the one that receives the keyboard.
  virtual bool window_active() = 0;
  // The view's size in CSS pixels.
  virtual Size css_size() = 0;
  // Whether the view itself (or something inside it) is what the window shows at this CSS
  // point, rather than another view or widget lying over it.
  virtual bool shows_at(double x, double y) = 0;
  // Gives the view the keyboard focus within the window.
  virtual void focus() = 0;
  // Hands the event to the view; false when the platform's event cannot be made.
  virtual bool send(const MouseInput& event) = 0;
  virtual bool send(const KeyInput& event) = 0;
  // Inserts the text at the page's caret as typing does; false when the view cannot.
  virtual bool insert_text(const std::string& text) = 0;
};

// What Host::with_input finds on the main thread.
struct InputSite {
  bool window = false;             // the main window exists
  bool view = false;               // ... and holds the web view
  InputTarget* target = nullptr;   // the view, when it can take input (realized on screen)
};

// Every method may be called from any thread unless noted: work that has to happen on the main
// thread is forwarded to it. Queries made off the main thread wait for the answer.
class Host {
 public:
  virtual ~Host() = default;

  // The main window with its main web view; both carry the label given.
  virtual HostResult create_window(const std::string& label, const WindowSpec& window,
                                   const WebViewSpec& view) = 0;
  virtual bool has_window(const std::string& label) = 0;
  virtual void set_window_event_handler(std::function<void(const WindowEvent&)> handler) = 0;

  // Child web views of the main window, positioned in logical pixels.
  virtual HostResult add_child_webview(const WebViewSpec& view, const Rect& bounds) = 0;
  virtual bool has_webview(const std::string& label) = 0;
  virtual void set_webview_position(const std::string& label, double x, double y) = 0;
  virtual void set_webview_size(const std::string& label, double width, double height) = 0;
  virtual void close_webview(const std::string& label) = 0;
  // Script results and errors are discarded; a missing web view means nothing happens.
  virtual void eval(const std::string& label, const std::string& script, ScriptWorld world) = 0;
  // Evaluates the script and hands its result to `done`, once, on the main thread: the string
  // the script evaluates to, or nullopt when the view is missing, the script fails, or its value
  // is not a string.
  virtual void eval_result(const std::string& label, const std::string& script, ScriptWorld world,
                           std::function<void(std::optional<std::string>)> done) = 0;
  virtual void set_back_forward_gestures(const std::string& label, bool enabled) = 0;
  // The address of the top-level document the web view shows.
  virtual std::optional<std::string> webview_url(const std::string& label) = 0;
  virtual std::optional<std::vector<Cookie>> cookies(const std::string& label,
                                                     const std::string& url) = 0;

  // The main window.
  virtual std::optional<double> scale_factor() = 0;
  virtual std::optional<Size> inner_size_physical() = 0;
  virtual std::optional<bool> is_fullscreen() = 0;
  virtual void set_fullscreen(bool on) = 0;
  virtual std::optional<bool> is_maximized() = 0;
  virtual void set_maximized(bool on) = 0;
  virtual void minimize() = 0;
  virtual void start_drag() = 0;
  virtual void close_window() = 0;
  virtual void set_corner_radius(double radius) = 0;
  // A notice the program draws at the top of the main window, centred, `top` logical pixels
  // from the top edge and above every web view: no page can cover, move or restyle it. Empty
  // text takes it away.
  virtual void set_notice(const std::string& text, double top) = 0;

  // Shows the question in a dialog attached to the main window and returns at once: the event
  // loop goes on while the dialog waits. `answer` runs once, on the main thread, with true when
  // the user chose `accept`; a dialog closed any other way, or gone with the window, answers
  // false. Without a main window the answer is false.
  virtual void ask(const Question& question, std::function<void(bool)> answer) = 0;

  // Native input.
  // Asks to bring the main window to the front as the active window, with the keyboard focus in
  // the web view `label`; returns at once, whether or not the window system grants it.
  virtual void focus_webview(const std::string& label) = 0;
  // Whether the main window is the active window; nullopt without one.
  virtual std::optional<bool> is_window_active() = 0;
  // Runs fn on the main thread with what it finds of the web view `label` then. Returns at once;
  // when the result is a failure, fn never runs.
  virtual HostResult with_input(const std::string& label,
                                std::function<void(const InputSite&)> fn) = 0;

  // Runs fn on the main thread; returns at once.
  virtual void dispatch(std::function<void()> fn) = 0;
  virtual std::string app_data_dir() = 0;
  // Runs the event loop until the main window closes. Main thread only.
  virtual int run() = 0;
};

}  // namespace zindle
