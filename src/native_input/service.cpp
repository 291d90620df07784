#include "native_input/service.h"

#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <variant>

#include "common/json.h"
#include "common/log.h"
#include "common/utf8.h"
#include "core/eval.h"
#include "native_input/keys.h"
#include "native_input/replies.h"

namespace zindle {
namespace {

using std::chrono::milliseconds;

// Pacing. Typing faster than 70 ms per character (25 ms was tried) loses characters.
constexpr milliseconds FOCUS_POLL_EVERY{50};
constexpr int FOCUS_POLLS = 12;
constexpr milliseconds MOVE_TO_PRESS{40};
constexpr milliseconds PRESS_TO_RELEASE{60};
constexpr milliseconds CLICK_TO_TYPING{250};
constexpr milliseconds KEY_HELD{15};
constexpr milliseconds PER_CHARACTER{70};
// How long a worker waits for the main thread to run one event.
constexpr std::chrono::seconds HOP_LIMIT{3};
constexpr const char* HOP_FAILED = "main-thread-hop-failed";

// A failed step's message; nullopt when the step was done.
using Failure = std::optional<std::string>;

template <typename... Fs>
struct Overloaded : Fs... {
  using Fs::operator()...;
};
template <typename... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

// On the main thread: the last checks, made when the event is handed over, so that nothing can
// change between the check and the event.
Failure dispatch(const InputSite& site, const InputEvent& event) {
  if (!site.window) return "no-window";
  if (!site.view) return "no-webview";
  InputTarget* target = site.target;
  if (!target) return "no-native-view";
  // The user switched to another window while the fill ran.
  if (!target->window_active()) return "focus-lost";
  return std::visit(
      Overloaded{
          [&](const FocusInput&) -> Failure {
            target->focus();
            return std::nullopt;
          },
          [&](const MouseInput& mouse) -> Failure {
            Size size = target->css_size();
            if (mouse.x < 1 || mouse.x > size.width - 1 || mouse.y < 1 ||
                mouse.y > size.height - 1) {
              return "point-outside-view";
            }
            // A click must never land on the strip or another view lying over the page.
            if (!target->shows_at(mouse.x, mouse.y)) return "point-not-on-webview";
            if (!target->send(mouse)) return "nsevent-null";
            return std::nullopt;
          },
          [&](const KeyInput& key) -> Failure {
            if (!target->send(key)) return "nsevent-null";
            return std::nullopt;
          },
          [&](const TextInput& text) -> Failure {
            if (!target->insert_text(text.text)) return "unsupported-insertText";
            return std::nullopt;
          },
      },
      event);
}

// From the worker: one event through the main thread, waiting at most HOP_LIMIT for it. The
// window and the view are looked up there too: one trip to the main thread per event.
Failure on_main(Core& app, const std::string& label, const InputEvent& event) {
  auto result = std::make_shared<std::promise<Failure>>();
  std::future<Failure> answer = result->get_future();
  HostResult scheduled = app.host.with_input(
      label, [event, result](const InputSite& site) { result->set_value(dispatch(site, event)); });
  if (!scheduled.ok) return std::string(HOP_FAILED) + ": " + scheduled.error;
  if (answer.wait_for(HOP_LIMIT) != std::future_status::ready) return "main-thread-timeout";
  return answer.get();
}

std::string page_check_script(const NativeReq& req, const char* phase) {
  char numbers[96];
  std::snprintf(numbers, sizeof numbers, "%llu,%.17g,%.17g,", static_cast<unsigned long long>(req.id),
                req.x, req.y);
  return std::string("window.__zindleNativeCheck?window.__zindleNativeCheck(") + numbers + "\"" +
         phase + "\"):null";
}

// The page's check, in the engine's world, right before a press or a key: the element under the
// point is still the one the request aimed at (not a frame, not another element slid over it),
// or the focus is still in it. Its answer names the element under the point at this moment, and
// that is what the submit guard judges, not the description the request carried.
Failure page_check(Core& app, const std::string& label, const NativeReq& req, const char* phase) {
  auto result = std::make_shared<std::promise<std::optional<std::string>>>();
  std::future<std::optional<std::string>> answer = result->get_future();
  app.host.eval_result(label, page_check_script(req, phase), ScriptWorld::engine,
                       [result](std::optional<std::string> text) { result->set_value(std::move(text)); });
  if (answer.wait_for(HOP_LIMIT) != std::future_status::ready) return "target-check-timeout";
  std::optional<std::string> text;
  try {
    text = answer.get();
  } catch (const std::future_error&) {
    return "target-check-failed";  // the evaluation was dropped with its view
  }
  auto check = text ? parse_json(*text) : std::nullopt;
  if (!check || !check->is_object()) return "target-check-failed";
  auto string_of = [&](const char* name) {
    auto it = check->find(name);
    return it != check->end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  auto ok = check->find("ok");
  if (ok == check->end() || !ok->is_boolean() || !ok->get<bool>()) {
    std::string why = string_of("msg");
    return why.empty() ? std::string("target-check-failed") : why.substr(0, 40);
  }
  if (looks_like_submit(string_of("text"), string_of("type"))) return "blocked-submit";
  return std::nullopt;
}

Failure click(Core& app, const std::string& label, const NativeReq& req) {
  const double x = req.x, y = req.y;
  if (Failure f = on_main(app, label, FocusInput{})) return f;
  if (Failure f = on_main(app, label, MouseInput{MouseAction::move, x, y})) return f;
  app.pause(MOVE_TO_PRESS);
  if (Failure f = page_check(app, label, req, "press")) return f;
  if (Failure f = on_main(app, label, MouseInput{MouseAction::press, x, y})) return f;
  app.pause(PRESS_TO_RELEASE);
  return on_main(app, label, MouseInput{MouseAction::release, x, y});
}

Failure key_stroke(Core& app, const std::string& label, const NativeReq& req,
                   const KeyStroke& stroke) {
  if (Failure f = page_check(app, label, req, "key")) return f;
  if (Failure f = on_main(app, label, KeyInput{true, stroke.key, stroke.shift})) return f;
  app.pause(KEY_HELD);
  return on_main(app, label, KeyInput{false, stroke.key, stroke.shift});
}

bool window_comes_to_front(Core& app) {
  for (int poll = 0; poll < FOCUS_POLLS; ++poll) {
    if (app.host.is_window_active().value_or(false)) return true;
    app.pause(FOCUS_POLL_EVERY);
  }
  return false;
}

std::string whole(double v) { return std::to_string(static_cast<long long>(v)); }

NativeOutcome failed(std::string msg) { return {false, std::move(msg)}; }

void run(Core& app, const std::string& label, const NativeReq& req, bool from_active_tab) {
  Failure refused = precheck(req, from_active_tab);
  NativeOutcome outcome = refused ? failed(*refused) : perform(app, label, req);
  native_log(native_log_text(req.id, req.op, outcome));
  eval_engine(app, label, native_reply_script(req.id, outcome));
}

}  // namespace

void tab_native(Core& app, const std::string& label, const HookRequest& request) {
  bool from_active_tab = false;
  {
    std::lock_guard lock(app.tabs.active_mu);
    from_active_tab = app.tabs.active == label;
  }
  std::string error;
  std::optional<NativeReq> req = parse_req(request, &error);
  if (!req) {
    eval_engine(app, label, native_reply_script(read_id(request), failed(error)));
    return;
  }
  app.workers.spawn([&app, label, req = std::move(*req), from_active_tab] {
    run(app, label, req, from_active_tab);
  });
}

NativeOutcome perform(Core& app, const std::string& label, const NativeReq& req) {
  if (!app.host.has_window("main")) return failed("no-window");
  // The window system may refuse; the polls below tell.
  app.host.focus_webview(label);
  if (!window_comes_to_front(app)) return failed("window-not-front");

  switch (req.op) {
    case NativeOp::click:
      if (Failure f = click(app, label, req)) return failed(*f);
      return {true, "clicked@" + whole(req.x) + "," + whole(req.y)};

    case NativeOp::type: {
      // The click puts the caret into the input.
      if (Failure f = click(app, label, req)) return failed(*f);
      app.pause(CLICK_TO_TYPING);
      std::u32string chars = utf8_decode(req.text);
      // A box that does not react to keys takes the whole text in one step, in one trip to the
      // main thread, after one check that the focus is still in it.
      if (req.insert) {
        Failure f = page_check(app, label, req, "key");
        if (!f) f = on_main(app, label, TextInput{req.text});
        if (f) return failed(*f);
        return {true, "typed " + std::to_string(chars.size()) + " chars"};
      }
      for (char32_t c : chars) {
        std::optional<KeyStroke> stroke = key_for(c);
        Failure f = stroke ? key_stroke(app, label, req, *stroke) : page_check(app, label, req, "key");
        if (!f && !stroke) f = on_main(app, label, TextInput{utf8_encode(c)});
        if (f) return failed(*f);
        app.pause(PER_CHARACTER);
      }
      return {true, "typed " + std::to_string(chars.size()) + " chars"};
    }

    case NativeOp::key:
      if (!is_named_key(req.text)) return failed("bad-key");
      if (Failure f = key_stroke(app, label, req, KeyStroke{req.text, false})) return failed(*f);
      return {true, "key " + req.text};
  }
  return failed("bad-op");
}

std::string native_reply_script(uint64_t id, const NativeOutcome& outcome) {
  std::string message;
  try {
    // Escaped to ASCII: a host's error text could hold line separators.
    message = nlohmann::json(outcome.msg).dump(-1, ' ', true);
  } catch (const nlohmann::json::exception&) {
    message = "\"\"";
  }
  return native_done_script(id, outcome.ok, message);
}

std::string native_log_text(uint64_t id, NativeOp op, const NativeOutcome& outcome) {
  return "id=" + std::to_string(id) + " op=\"" + op_name(op) + "\" -> " +
         (outcome.ok ? "true " : "false ") + outcome.msg;
}

}  // namespace zindle
