#include "host/gtk/gtk_host.h"

#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <map>
#include <thread>
#include <vector>

#include "host/gtk/gtk_input.h"

namespace zindle {
namespace {

template <typename T>
struct GObjectUnref {
  void operator()(T* p) const {
    if (p) g_object_unref(p);
  }
};
template <typename T>
using GPtr = std::unique_ptr<T, GObjectUnref<T>>;

gboolean run_posted(gpointer data) {
  std::unique_ptr<std::function<void()>> fn(static_cast<std::function<void()>*>(data));
  (*fn)();
  return G_SOURCE_REMOVE;
}

// Always queued, never run in place: g_main_context_invoke would run fn on the calling thread
// whenever that thread can take the loop's context.
void post_to_main(std::function<void()> fn) {
  g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, new std::function<void()>(std::move(fn)),
                  nullptr);
}

// The fill engine's script world; any name but the default one is a world of its own.
constexpr const char* ENGINE_WORLD = "zindle-engine";
// The engine's private channel: window.webkit.messageHandlers.zindle, in the engine's world only.
constexpr const char* ENGINE_CHANNEL = "zindle";

const char* world_name(ScriptWorld world) {
  return world == ScriptWorld::engine ? ENGINE_WORLD : nullptr;
}

// The engine's memory settings, measured with bench/memory (the main page and three tabs of the
// stand-in, 6 processes, beside chromium with the same pages in the same run):
// - No accelerated compositing: with it the program took 516 MiB PSS (1217 MiB RSS), without it
//   320 MiB (953 MiB RSS), medians of 3. The fill button, toast and review panel, a component
//   library's pop-up, scrolling and the strip look the same in screenshots; these are form pages,
//   not games or video.
// - Document browser: with the default web-browser model the figures were the same (320 MiB), as
//   the bench's tabs never navigate. The engine sizes its cache of dead resources and its
//   back/forward cache smaller for this model, which matters over a long session; unlike the
//   document-viewer model it keeps the disk cache and going back without a reload.
// - A memory limit per web process: the engine's default is the machine's RAM up to 3 GiB, so its
//   pressure handler practically never runs. With 256 MiB it starts releasing caches at a third of
//   that. On the bench's pages no limit from 48 to 256 MiB changed the RSS figure, so it only
//   bounds a page left open for hours; without a kill threshold it never ends a process.
constexpr WebKitHardwareAccelerationPolicy ACCELERATION = WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
constexpr WebKitCacheModel CACHE_MODEL = WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER;
constexpr guint WEB_PROCESS_MEMORY_LIMIT_MB = 256;

// Applies to every web process of the context; freed by the caller.
WebKitMemoryPressureSettings* web_process_memory_pressure() {
  WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(pressure, WEB_PROCESS_MEMORY_LIMIT_MB);
  return pressure;
}

struct View {
  GtkWidget* widget = nullptr;  // owned by the layout while it is a child
  WebKitUserContentManager* content = nullptr;  // owned by the widget
  NavigationHandler on_navigate;
  TitleHandler on_title;
  EngineMessageHandler on_engine_message;
  LoadHandler on_load;
  DocumentHandler on_document;
  DialogHandler on_dialog;
  std::string label;
  bool provisional = false;  // a load of the top frame has started and not yet committed
};

// Disconnects the view's handlers, so that no callback reaches a view that is going away.
void detach(View& view) {
  g_signal_handlers_disconnect_by_data(view.widget, &view);
  if (view.content) g_signal_handlers_disconnect_by_data(view.content, &view);
}

class GtkHost final : public Host {
 public:
  GtkHost() : main_thread_(std::this_thread::get_id()) {}

  ~GtkHost() override {
    // Disconnect handlers to avoid callbacks into a host that is going away.
    for (auto& [label, view] : views_) detach(*view);
  }

  HostResult create_window(const std::string& label, const WindowSpec& spec,
                           const WebViewSpec& view) override {
    return on_main([&]() -> HostResult {
      if (window_) return {false, "the window exists already"};
      window_label_ = label;
      context_.reset(make_context());
      if (!context_) return {false, "cannot create the web context"};

      window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
      gtk_window_set_title(GTK_WINDOW(window_), spec.title.c_str());
      gtk_window_set_decorated(GTK_WINDOW(window_), spec.decorations);
      gtk_window_set_default_size(GTK_WINDOW(window_), static_cast<int>(spec.inner_size.width),
                                  static_cast<int>(spec.inner_size.height));
      GdkGeometry hints{};
      hints.min_width = static_cast<int>(spec.min_inner_size.width);
      hints.min_height = static_cast<int>(spec.min_inner_size.height);
      gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MIN_SIZE);
      if (spec.centred) gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
      background_ = spec.background_rgb;
      apply_background_css();

      layout_ = gtk_layout_new(nullptr, nullptr);
      gtk_container_add(GTK_CONTAINER(window_), layout_);
      g_signal_connect(layout_, "size-allocate", G_CALLBACK(on_size_allocate), this);
      g_signal_connect(window_, "window-state-event", G_CALLBACK(on_window_state), this);
      g_signal_connect(window_, "notify::is-active", G_CALLBACK(on_active_changed), this);
      g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);

      HostResult made = add_view(view, {0, 0, spec.inner_size.width, spec.inner_size.height});
      if (!made.ok) return made;
      gtk_widget_show_all(window_);
      return {};
    });
  }

  bool has_window(const std::string& label) override {
    return on_main([&] { return window_ != nullptr && label == window_label_; });
  }

  void set_window_event_handler(std::function<void(const WindowEvent&)> handler) override {
    on_main([&] { on_event_ = std::move(handler); });
  }

  HostResult add_child_webview(const WebViewSpec& view, const Rect& bounds) override {
    return on_main([&]() -> HostResult {
      if (!window_) return {false, "no window"};
      if (views_.count(view.label)) return {false, "a web view with this label exists already"};
      HostResult made = add_view(view, bounds);
      if (made.ok) gtk_widget_show(views_[view.label]->widget);
      // A new view's window goes on top of its siblings: the notice stays above it.
      raise_notice();
      return made;
    });
  }

  bool has_webview(const std::string& label) override {
    return on_main([&] { return views_.count(label) > 0; });
  }

  void set_webview_position(const std::string& label, double x, double y) override {
    on_main([&] {
      if (View* v = find(label)) {
        gtk_layout_move(GTK_LAYOUT(layout_), v->widget, static_cast<int>(x), static_cast<int>(y));
      }
    });
  }

  void set_webview_size(const std::string& label, double width, double height) override {
    on_main([&] {
      if (View* v = find(label)) {
        gtk_widget_set_size_request(v->widget, static_cast<int>(width), static_cast<int>(height));
      }
    });
  }

  void close_webview(const std::string& label) override {
    on_main([&] {
      auto it = views_.find(label);
      if (it == views_.end()) return;
      // The request to close may come from this very view's navigation handler: take it out of
      // the window now, destroy it once the handler has returned.
      std::shared_ptr<View> view(std::move(it->second));
      views_.erase(it);
      detach(*view);
      gtk_widget_hide(view->widget);
      post_to_main([this, view] {
        if (layout_) gtk_container_remove(GTK_CONTAINER(layout_), view->widget);
      });
    });
  }

  void eval(const std::string& label, const std::string& script, ScriptWorld world) override {
    if (std::this_thread::get_id() != main_thread_) {
      post_to_main([this, label, script, world] { eval(label, script, world); });
      return;
    }
    View* v = find(label);
    if (!v) return;
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(v->widget), script.c_str(),
                                        static_cast<gssize>(script.size()), world_name(world),
                                        nullptr, nullptr, nullptr, nullptr);
  }

  void eval_result(const std::string& label, const std::string& script, ScriptWorld world,
                   std::function<void(std::optional<std::string>)> done) override {
    if (std::this_thread::get_id() != main_thread_) {
      post_to_main([this, label, script, world, done = std::move(done)]() mutable {
        eval_result(label, script, world, std::move(done));
      });
      return;
    }
    View* v = find(label);
    if (!v) {
      done(std::nullopt);
      return;
    }
    using Done = std::function<void(std::optional<std::string>)>;
    webkit_web_view_evaluate_javascript(
        WEBKIT_WEB_VIEW(v->widget), script.c_str(), static_cast<gssize>(script.size()),
        world_name(world), nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<Done> once(static_cast<Done*>(data));
          GError* error = nullptr;
          JSCValue* value =
              webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
          std::optional<std::string> text;
          if (error) {
            g_error_free(error);
          } else if (value && jsc_value_is_string(value)) {
            gchar* chars = jsc_value_to_string(value);
            text = std::string(chars ? chars : "");
            g_free(chars);
          }
          if (value) g_object_unref(value);
          (*once)(std::move(text));
        },
        new Done(std::move(done)));
  }

  void set_back_forward_gestures(const std::string& label, bool enabled) override {
    on_main([&] {
      if (View* v = find(label)) {
        WebKitSettings* s = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(v->widget));
        webkit_settings_set_enable_back_forward_navigation_gestures(s, enabled);
      }
    });
  }

  std::optional<std::string> webview_url(const std::string& label) override {
    return on_main([&]() -> std::optional<std::string> {
      View* v = find(label);
      if (!v) return std::nullopt;
      const char* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(v->widget));
      if (!uri) return std::nullopt;
      return std::string(uri);
    });
  }

  std::optional<std::vector<Cookie>> cookies(const std::string& label,
                                             const std::string& url) override {
    // The cookie manager answers asynchronously on the main loop, so this must not run there.
    if (std::this_thread::get_id() == main_thread_) return std::nullopt;
    auto result = std::make_shared<std::promise<std::optional<std::vector<Cookie>>>>();
    auto answer = result->get_future();
    post_to_main([this, label, url, result] {
      if (!find(label) || !context_) {
        result->set_value(std::nullopt);
        return;
      }
      WebKitCookieManager* manager = webkit_web_context_get_cookie_manager(context_.get());
      auto* holder = new std::shared_ptr<std::promise<std::optional<std::vector<Cookie>>>>(result);
      webkit_cookie_manager_get_cookies(
          manager, url.c_str(), nullptr,
          [](GObject* source, GAsyncResult* res, gpointer data) {
            std::unique_ptr<std::shared_ptr<std::promise<std::optional<std::vector<Cookie>>>>> p(
                static_cast<std::shared_ptr<std::promise<std::optional<std::vector<Cookie>>>>*>(
                    data));
            GError* error = nullptr;
            GList* list = webkit_cookie_manager_get_cookies_finish(WEBKIT_COOKIE_MANAGER(source),
                                                                   res, &error);
            if (error) {
              g_error_free(error);
              (*p)->set_value(std::nullopt);
              return;
            }
            std::vector<Cookie> out;
            for (GList* l = list; l; l = l->next) {
              auto* c = static_cast<SoupCookie*>(l->data);
              out.push_back({soup_cookie_get_name(c), soup_cookie_get_value(c)});
            }
            g_list_free_full(list, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
            (*p)->set_value(std::move(out));
          },
          holder);
    });
    if (answer.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return std::nullopt;
    return answer.get();
  }

  std::optional<double> scale_factor() override {
    return on_main([&]() -> std::optional<double> {
      if (!window_) return std::nullopt;
      return static_cast<double>(gtk_widget_get_scale_factor(window_));
    });
  }

  std::optional<Size> inner_size_physical() override {
    return on_main([&]() -> std::optional<Size> {
      if (!layout_ || !gtk_widget_get_realized(layout_)) return std::nullopt;
      double scale = gtk_widget_get_scale_factor(window_);
      return Size{gtk_widget_get_allocated_width(layout_) * scale,
                  gtk_widget_get_allocated_height(layout_) * scale};
    });
  }

  std::optional<bool> is_fullscreen() override {
    return on_main([&]() -> std::optional<bool> {
      if (!window_) return std::nullopt;
      return (window_state_ & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    });
  }

  void set_fullscreen(bool on) override {
    on_main([&] {
      if (!window_) return;
      if (on) {
        gtk_window_fullscreen(GTK_WINDOW(window_));
      } else {
        gtk_window_unfullscreen(GTK_WINDOW(window_));
      }
    });
  }

  std::optional<bool> is_maximized() override {
    return on_main([&]() -> std::optional<bool> {
      if (!window_) return std::nullopt;
      return gtk_window_is_maximized(GTK_WINDOW(window_)) != FALSE;
    });
  }

  void set_maximized(bool on) override {
    on_main([&] {
      if (!window_) return;
      if (on) {
        gtk_window_maximize(GTK_WINDOW(window_));
      } else {
        gtk_window_unmaximize(GTK_WINDOW(window_));
      }
    });
  }

  void minimize() override {
    on_main([&] {
      if (window_) gtk_window_iconify(GTK_WINDOW(window_));
    });
  }

  void start_drag() override {
    on_main([&] {
      if (!window_) return;
      GdkDisplay* display = gtk_widget_get_display(window_);
      GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
      int x = 0, y = 0;
      gdk_device_get_position(pointer, nullptr, &x, &y);
      gtk_window_begin_move_drag(GTK_WINDOW(window_), 1, x, y, GDK_CURRENT_TIME);
    });
  }

  void close_window() override {
    // Usually asked from a navigation handler of the main view: destroy the window (and that
    // view) once the handler has returned.
    post_to_main([this] {
      if (window_) gtk_widget_destroy(window_);
    });
  }

  void set_corner_radius(double radius) override {
    on_main([&] {
      corner_radius_ = radius;
      // The colour behind the pages follows the theme at the moment the corners are set.
      dark_ = theme_is_dark();
      apply_background_css();
      apply_shape();
    });
  }

  void set_notice(const std::string& text, double top) override {
    on_main([&] {
      if (!layout_) return;
      if (text.empty()) {
        if (notice_) gtk_widget_hide(notice_);
        return;
      }
      if (!notice_) make_notice();
      gtk_label_set_text(GTK_LABEL(notice_label_), text.c_str());
      notice_top_ = top;
      gtk_widget_show_all(notice_);
      place_notice();
    });
  }

  void ask(const Question& question, std::function<void(bool)> answer) override {
    if (std::this_thread::get_id() != main_thread_) {
      post_to_main([this, question, answer = std::move(answer)]() mutable {
        ask(question, std::move(answer));
      });
      return;
    }
    if (!window_) {
      answer(false);
      return;
    }
    // Shown and left to the event loop: running the dialog here would nest a loop inside
    // whatever asked, typically a navigation handler.
    GtkWidget* dialog = gtk_message_dialog_new(
        GTK_WINDOW(window_),
        static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", question.title.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), question.title.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s",
                                             question.text.c_str());
    gtk_dialog_add_button(GTK_DIALOG(dialog), question.refuse.c_str(), GTK_RESPONSE_REJECT);
    gtk_dialog_add_button(GTK_DIALOG(dialog), question.accept.c_str(), GTK_RESPONSE_ACCEPT);
    // An Enter pressed without looking must not say yes.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_REJECT);
    auto* pending = new std::function<void(bool)>(std::move(answer));
    g_signal_connect_data(
        dialog, "response", G_CALLBACK(on_question_response), pending,
        [](gpointer data, GClosure*) {
          // The dialog went without a response (its window closed): that is a no.
          std::unique_ptr<std::function<void(bool)>> left(
              static_cast<std::function<void(bool)>*>(data));
          if (*left) (*left)(false);
        },
        static_cast<GConnectFlags>(0));
    gtk_window_present(GTK_WINDOW(dialog));
  }

  void focus_webview(const std::string& label) override {
    post_to_main([this, label] {
      if (!window_) return;
      gtk_window_present(GTK_WINDOW(window_));
      if (View* v = find(label)) gtk_widget_grab_focus(v->widget);
    });
  }

  std::optional<bool> is_window_active() override {
    return on_main([&]() -> std::optional<bool> {
      if (!window_) return std::nullopt;
      return gtk_window_is_active(GTK_WINDOW(window_)) != FALSE;
    });
  }

  HostResult with_input(const std::string& label,
                        std::function<void(const InputSite&)> fn) override {
    post_to_main([this, label, fn = std::move(fn)] {
      View* v = window_ ? find(label) : nullptr;
      if (!v || !gtk_widget_get_realized(v->widget)) {
        fn(InputSite{window_ != nullptr, v != nullptr, nullptr});
        return;
      }
      GtkInputTarget target(window_, v->widget);
      fn(InputSite{true, true, &target});
    });
    return {};
  }

  void dispatch(std::function<void()> fn) override { post_to_main(std::move(fn)); }

  std::string app_data_dir() override {
    const char* base = g_get_user_data_dir();
    if (!base || !*base) return {};
    return std::string(base) + "/com.zindle.desktop";
  }

  int run() override {
    if (!window_) return 1;
    gtk_main();
    return 0;
  }

 private:
  // Runs fn on the main thread and returns its result; from another thread it waits.
  template <typename Fn>
  auto on_main(Fn&& fn) -> decltype(fn()) {
    using R = decltype(fn());
    if (std::this_thread::get_id() == main_thread_) return fn();
    std::packaged_task<R()> task(std::forward<Fn>(fn));
    auto result = task.get_future();
    post_to_main([&task] { task(); });
    return result.get();
  }

  // The notice: a label on a box with a window of its own, so that it can lie above the views'
  // windows in the layout.
  void make_notice() {
    notice_ = gtk_event_box_new();
    gtk_widget_set_name(notice_, "zindle-notice");
    notice_label_ = gtk_label_new(nullptr);
    gtk_container_add(GTK_CONTAINER(notice_), notice_label_);
    GPtr<GtkCssProvider> css(gtk_css_provider_new());
    gtk_css_provider_load_from_data(
        css.get(),
        "#zindle-notice { background-color: #1e8e3e; border-radius: 14px; }"
        "#zindle-notice label { color: #ffffff; font-weight: bold; padding: 5px 16px; }",
        -1, nullptr);
    for (GtkWidget* w : {notice_, notice_label_}) {
      gtk_style_context_add_provider(gtk_widget_get_style_context(w),
                                     GTK_STYLE_PROVIDER(css.get()),
                                     GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
    }
    gtk_layout_put(GTK_LAYOUT(layout_), notice_, 0, 0);
  }

  void place_notice() {
    if (!notice_ || !gtk_widget_get_visible(notice_)) return;
    int width = 0;
    gtk_widget_get_preferred_width(notice_, nullptr, &width);
    int x = std::max(0, (gtk_widget_get_allocated_width(layout_) - width) / 2);
    gtk_layout_move(GTK_LAYOUT(layout_), notice_, x, static_cast<int>(notice_top_));
    raise_notice();
  }

  void raise_notice() {
    if (notice_ && gtk_widget_get_realized(notice_)) gdk_window_raise(gtk_widget_get_window(notice_));
  }

  View* find(const std::string& label) {
    auto it = views_.find(label);
    return it == views_.end() ? nullptr : it->second.get();
  }

  // Cookies and site storage are the user's: the directories that hold them are made private
  // before the engine starts, which would otherwise create them readable by every account.
  static void make_private_dir(const std::string& path) {
    g_mkdir_with_parents(path.c_str(), 0700);
    g_chmod(path.c_str(), 0700);
  }

  WebKitWebContext* make_context() {
    std::string dir = app_data_dir();
    GPtr<WebKitWebsiteDataManager> data;
    if (dir.empty()) {
      data.reset(webkit_website_data_manager_new_ephemeral());
    } else {
      std::string cache = std::string(g_get_user_cache_dir()) + "/com.zindle.desktop";
      for (const std::string& path : {dir, dir + "/webdata", cache, cache + "/webcache"}) {
        make_private_dir(path);
      }
      data.reset(webkit_website_data_manager_new("base-data-directory", (dir + "/webdata").c_str(),
                                                 "base-cache-directory",
                                                 (cache + "/webcache").c_str(), nullptr));
    }
    WebKitMemoryPressureSettings* pressure = web_process_memory_pressure();
    auto* ctx =
        WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data.get(),
                                        "memory-pressure-settings", pressure, nullptr));
    webkit_memory_pressure_settings_free(pressure);
    webkit_web_context_set_cache_model(ctx, CACHE_MODEL);
    if (!dir.empty()) {
      WebKitCookieManager* cookies = webkit_web_context_get_cookie_manager(ctx);
      webkit_cookie_manager_set_persistent_storage(cookies,
                                                   (dir + "/webdata/cookies.sqlite").c_str(),
                                                   WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    }
    return ctx;
  }

  HostResult add_view(const WebViewSpec& spec, const Rect& bounds) {
    GPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
    for (const auto& init : spec.init_scripts) {
      if (init.source.empty()) continue;
      // The engine insists on a name for any world but the page's own.
      WebKitUserScript* script =
          init.world == ScriptWorld::page
              ? webkit_user_script_new(init.source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
                                       nullptr)
              : webkit_user_script_new_for_world(
                    init.source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, ENGINE_WORLD, nullptr, nullptr);
      webkit_user_content_manager_add_script(content.get(), script);
      webkit_user_script_unref(script);
    }
    GPtr<WebKitSettings> settings(webkit_settings_new());
    webkit_settings_set_hardware_acceleration_policy(settings.get(), ACCELERATION);
    if (spec.user_agent) webkit_settings_set_user_agent(settings.get(), spec.user_agent->c_str());
    // No related view: each view gets a web process of its own. Sharing one would save about
    // 58 MiB PSS per tab, but would put the service's page and foreign employer sites (or two
    // employers) in one address space, where a site's memory-reading bug reaches the other's.
    GtkWidget* widget = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(),
                                                "user-content-manager", content.get(), "settings",
                                                settings.get(), nullptr));
    if (!widget) return {false, "cannot create the web view"};
    if (spec.opaque_background) {
      GdkRGBA rgba{((background_ >> 16) & 0xff) / 255.0, ((background_ >> 8) & 0xff) / 255.0,
                   (background_ & 0xff) / 255.0, 1.0};
      webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(widget), &rgba);
    }
    auto view = std::make_unique<View>();
    view->widget = widget;
    view->content = content.get();
    view->on_navigate = spec.on_navigate;
    view->on_title = spec.on_title;
    view->on_engine_message = spec.on_engine_message;
    view->on_load = spec.on_load;
    view->on_document = spec.on_document;
    view->on_dialog = spec.on_dialog;
    view->label = spec.label;
    if (spec.on_engine_message) {
      std::string signal = std::string("script-message-received::") + ENGINE_CHANNEL;
      g_signal_connect(content.get(), signal.c_str(), G_CALLBACK(on_engine_message), view.get());
      webkit_user_content_manager_register_script_message_handler_in_world(
          content.get(), ENGINE_CHANNEL, ENGINE_WORLD);
    }
    g_signal_connect(widget, "decide-policy", G_CALLBACK(on_decide_policy), view.get());
    g_signal_connect(widget, "notify::title", G_CALLBACK(on_title), view.get());
    g_signal_connect(widget, "create", G_CALLBACK(on_create), view.get());
    g_signal_connect(widget, "load-changed", G_CALLBACK(on_load_changed), view.get());
    g_signal_connect(widget, "load-failed", G_CALLBACK(on_load_failed), view.get());
    if (spec.on_dialog) {
      g_signal_connect(widget, "script-dialog", G_CALLBACK(on_script_dialog), view.get());
    }
    if (spec.side_buttons_navigate) {
      g_signal_connect(widget, "button-press-event", G_CALLBACK(on_side_button), nullptr);
      g_signal_connect(widget, "button-release-event", G_CALLBACK(on_side_button), nullptr);
    }
    gtk_widget_set_size_request(widget, static_cast<int>(bounds.width),
                                static_cast<int>(bounds.height));
    gtk_layout_put(GTK_LAYOUT(layout_), widget, static_cast<int>(bounds.x),
                   static_cast<int>(bounds.y));
    views_[spec.label] = std::move(view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(widget), spec.url.c_str());
    return {};
  }

  bool theme_is_dark() {
    GtkSettings* settings = gtk_settings_get_default();
    if (!settings) return false;
    gboolean prefer_dark = FALSE;
    gchar* theme = nullptr;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
                 &theme, nullptr);
    bool dark = prefer_dark || (theme && std::strstr(theme, "Dark"));
    g_free(theme);
    return dark;
  }

  // Rounds the window itself with a shape mask: no compositor is needed, and the pages inside are
  // clipped with it.
  void apply_shape() {
    if (!window_ || !gtk_widget_get_realized(window_)) return;
    int w = gtk_widget_get_allocated_width(window_), h = gtk_widget_get_allocated_height(window_);
    int r = static_cast<int>(corner_radius_);
    if (r <= 0 || w < 2 * r || h < 2 * r) {
      gtk_widget_shape_combine_region(window_, nullptr);
      return;
    }
    cairo_rectangle_int_t middle{0, r, w, h - 2 * r};
    cairo_region_t* region = cairo_region_create_rectangle(&middle);
    for (int row = 0; row < r; ++row) {
      double dy = r - row - 0.5;
      int inset = static_cast<int>(std::lround(r - std::sqrt(r * r - dy * dy)));
      cairo_rectangle_int_t top{inset, row, w - 2 * inset, 1};
      cairo_rectangle_int_t bottom{inset, h - 1 - row, w - 2 * inset, 1};
      cairo_region_union_rectangle(region, &top);
      cairo_region_union_rectangle(region, &bottom);
    }
    gtk_widget_shape_combine_region(window_, region);
    cairo_region_destroy(region);
  }

  void apply_background_css() {
    if (!window_) return;
    if (!css_) {
      css_.reset(gtk_css_provider_new());
      gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(window_),
                                                GTK_STYLE_PROVIDER(css_.get()),
                                                GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    char css[256];
    g_snprintf(css, sizeof css,
               "window, layout { background-color: rgb(%u,%u,%u); }",
               dark_ ? 0 : (background_ >> 16) & 0xff, dark_ ? 0 : (background_ >> 8) & 0xff,
               dark_ ? 0 : background_ & 0xff);
    gtk_css_provider_load_from_data(css_.get(), css, -1, nullptr);
  }

  void emit(const WindowEvent& event) {
    if (on_event_) on_event_(event);
  }

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer data) {
    auto* view = static_cast<View*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      // Pages never open native windows; the page scripts turn such links into tabs.
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return decide_document(view, decision);
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION || !view->on_navigate) return FALSE;
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(request);
    Navigation navigation{uri ? uri : "", webkit_navigation_action_is_redirect(action) != FALSE,
                          webkit_navigation_action_is_user_gesture(action) != FALSE};
    // Copy the handler: it may close this very view.
    NavigationHandler handler = view->on_navigate;
    g_object_ref(decision);
    bool proceed = handler(navigation);
    if (!proceed) {
      webkit_policy_decision_ignore(decision);
      g_object_unref(decision);
      return TRUE;
    }
    g_object_unref(decision);
    return FALSE;
  }

  // Only the top frame's own document counts: a frame's response, an image, a download of the
  // page's own are not asked about.
  static gboolean decide_document(View* view, WebKitPolicyDecision* decision) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!view->on_document || !webkit_response_policy_decision_is_main_frame_main_resource(response)) {
      return FALSE;
    }
    const char* uri = webkit_uri_response_get_uri(webkit_response_policy_decision_get_response(response));
    DocumentHandler handler = view->on_document;
    g_object_ref(decision);
    bool show = handler(uri ? uri : "");
    if (!show) webkit_policy_decision_ignore(decision);
    g_object_unref(decision);
    return show ? FALSE : TRUE;
  }

  static void emit_load(View* view, LoadStage stage, const char* url) {
    if (!view->on_load) return;
    LoadHandler handler = view->on_load;
    handler(LoadEvent{stage, url ? url : ""});
  }

  static void on_load_changed(WebKitWebView* web_view, WebKitLoadEvent event, gpointer data) {
    auto* view = static_cast<View*>(data);
    switch (event) {
      case WEBKIT_LOAD_STARTED:
        view->provisional = true;
        emit_load(view, LoadStage::started, nullptr);
        break;
      case WEBKIT_LOAD_COMMITTED:
        view->provisional = false;
        emit_load(view, LoadStage::committed, webkit_web_view_get_uri(web_view));
        break;
      case WEBKIT_LOAD_FINISHED:
        // A load stopped before it committed may end without a failure of its own.
        if (view->provisional) {
          view->provisional = false;
          emit_load(view, LoadStage::abandoned, nullptr);
        }
        break;
      case WEBKIT_LOAD_REDIRECTED:
        break;
    }
  }

  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer data) {
    auto* view = static_cast<View*>(data);
    if (view->provisional) {
      view->provisional = false;
      emit_load(view, LoadStage::abandoned, nullptr);
    }
    return FALSE;  // the engine's error page, as before
  }

  static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
    auto* view = static_cast<View*>(data);
    DialogRequest request;
    const char* message = webkit_script_dialog_get_message(dialog);
    request.message = message ? message : "";
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
      case WEBKIT_SCRIPT_DIALOG_ALERT:
        request.kind = DialogKind::alert;
        break;
      case WEBKIT_SCRIPT_DIALOG_CONFIRM:
        request.kind = DialogKind::confirm;
        break;
      case WEBKIT_SCRIPT_DIALOG_PROMPT: {
        request.kind = DialogKind::prompt;
        const char* text = webkit_script_dialog_prompt_get_default_text(dialog);
        request.default_text = text ? text : "";
        break;
      }
      case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
        request.kind = DialogKind::leave;
        break;
    }
    DialogHandler handler = view->on_dialog;
    DialogAnswer answer = handler(request);
    if (request.kind == DialogKind::prompt) {
      // Without text set, the prompt counts as cancelled.
      if (answer.confirmed) webkit_script_dialog_prompt_set_text(dialog, answer.text.c_str());
    } else if (request.kind != DialogKind::alert) {
      webkit_script_dialog_confirm_set_confirmed(dialog, answer.confirmed);
    }
    return TRUE;  // handled: the engine shows nothing
  }

  // The text's length in UTF-16 units, read without converting it.
  static double js_length(JSCValue* value) {
    GPtr<JSCValue> length(jsc_value_object_get_property(value, "length"));
    return length && jsc_value_is_number(length.get()) ? jsc_value_to_double(length.get()) : -1;
  }

  static void on_engine_message(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                gpointer data) {
    auto* view = static_cast<View*>(data);
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!view->on_engine_message || !jsc_value_is_string(value)) return;
    // Measured before it is copied: a message too long for any request is dropped unread.
    double units = js_length(value);
    if (units < 0 || units > static_cast<double>(MAX_ENGINE_MESSAGE_BYTES)) return;
    gchar* text = jsc_value_to_string(value);
    std::string message(text ? text : "");
    g_free(text);
    if (message.size() > MAX_ENGINE_MESSAGE_BYTES) return;
    // Copy the handler: it may close this very view.
    EngineMessageHandler handler = view->on_engine_message;
    handler(message);
  }

  static void on_title(WebKitWebView* web_view, GParamSpec*, gpointer data) {
    auto* view = static_cast<View*>(data);
    if (!view->on_title) return;
    const char* title = webkit_web_view_get_title(web_view);
    TitleHandler handler = view->on_title;
    handler(title ? title : "");
  }

  // X11 and Wayland number the back and forward side buttons 8 and 9.
  static gboolean on_side_button(GtkWidget* widget, GdkEventButton* event, gpointer) {
    if (event->button != 8 && event->button != 9) return FALSE;
    if (event->type == GDK_BUTTON_PRESS) {
      auto* web_view = WEBKIT_WEB_VIEW(widget);
      if (event->button == 8) {
        webkit_web_view_go_back(web_view);
      } else {
        webkit_web_view_go_forward(web_view);
      }
    }
    return TRUE;
  }

  static void on_question_response(GtkDialog* dialog, int response, gpointer data) {
    auto* answer = static_cast<std::function<void(bool)>*>(data);
    // Taken out first, so that the destroy below does not answer a second time.
    std::function<void(bool)> once = std::move(*answer);
    *answer = nullptr;
    gtk_widget_destroy(GTK_WIDGET(dialog));
    if (once) once(response == GTK_RESPONSE_ACCEPT);
  }

  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
    return nullptr;
  }

  static void on_size_allocate(GtkWidget*, GdkRectangle* alloc, gpointer data) {
    auto* self = static_cast<GtkHost*>(data);
    if (alloc->width == self->last_width_ && alloc->height == self->last_height_) return;
    self->last_width_ = alloc->width;
    self->last_height_ = alloc->height;
    self->apply_shape();
    self->place_notice();
    // Placing the views from inside an allocation would queue another one; do it right after.
    self->dispatch([self] { self->emit({WindowEventKind::resized, false}); });
  }

  static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto* self = static_cast<GtkHost*>(data);
    bool fs_changed =
        ((self->window_state_ ^ event->new_window_state) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    self->window_state_ = event->new_window_state;
    if (fs_changed) self->dispatch([self] { self->emit({WindowEventKind::resized, false}); });
    return FALSE;
  }

  static void on_active_changed(GtkWindow* window, GParamSpec*, gpointer data) {
    auto* self = static_cast<GtkHost*>(data);
    self->emit({WindowEventKind::focused, gtk_window_is_active(window) != FALSE});
  }

  static void on_destroy(GtkWidget*, gpointer data) {
    auto* self = static_cast<GtkHost*>(data);
    for (auto& [label, view] : self->views_) detach(*view);
    self->views_.clear();
    self->window_ = nullptr;
    self->layout_ = nullptr;
    self->notice_ = nullptr;
    self->notice_label_ = nullptr;
    if (gtk_main_level() > 0) gtk_main_quit();
  }

  std::thread::id main_thread_;
  std::string window_label_;
  GtkWidget* window_ = nullptr;
  GtkWidget* layout_ = nullptr;
  GPtr<WebKitWebContext> context_;
  GPtr<GtkCssProvider> css_;
  GtkWidget* notice_ = nullptr;  // owned by the layout
  GtkWidget* notice_label_ = nullptr;
  double notice_top_ = 0;
  std::map<std::string, std::unique_ptr<View>> views_;
  std::function<void(const WindowEvent&)> on_event_;
  unsigned background_ = 0xffffff;
  double corner_radius_ = 0;
  bool dark_ = false;
  int last_width_ = -1, last_height_ = -1;
  GdkWindowState window_state_ = static_cast<GdkWindowState>(0);
};

}  // namespace

std::unique_ptr<Host> make_gtk_host() { return std::make_unique<GtkHost>(); }

}  // namespace zindle
