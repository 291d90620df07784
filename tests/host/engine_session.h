// The program's own parts on the real web engine, with the stand-in in the same process: for the
// host tests and benchmarks that drive the program from inside (evaluating in a tab's engine
// world, answering the program's dialogs) and read what the stand-in's pages report.
#pragma once

#include <gtk/gtk.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "host/gtk/gtk_host.h"
#include "main/app.h"
#include "main/shell/startup.h"
#include "standin.h"

namespace zindle::testing {

class EngineSession {
 public:
  // Starts the stand-in on these hosts and a free port, and the program's window on its service.
  // Call after gtk_init, with XDG_DATA_HOME pointing at a directory of the caller's.
  bool start(const standin::Hosts& hosts, std::string* error) {
    if (!standin_.start(hosts, 0)) {
      *error = "stand-in: " + standin_.error();
      return false;
    }
    const std::string port = std::to_string(standin_.port());
    BuildConfig config;
    config.base_url = "http://" + hosts.service + ":" + port;
    config.service_host = hosts.service;
    employer = "http://" + hosts.employer + ":" + port;
    events_ = std::make_unique<httplib::Client>(config.base_url);
    host = make_gtk_host();
    app = std::make_unique<App>(*host, config);
    HostResult made = setup(*app, std::nullopt);
    if (!made.ok) *error = made.error;
    return made.ok;
  }

  void stop() {
    if (host) host->close_window();
    run_until([] { return false; }, std::chrono::milliseconds(200));
    standin_.stop();
  }

  // Runs the event loop until pred holds (checked every 10 ms); false when the time is up.
  template <typename Pred>
  bool run_until(Pred pred, std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    auto end = Clock::now() + limit;
    auto next_check = Clock::now();
    while (Clock::now() < end) {
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      if (Clock::now() >= next_check) {
        if (pred()) return true;
        next_check = Clock::now() + std::chrono::milliseconds(10);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return pred();
  }

  // The stand-in's event log.
  nlohmann::json events() {
    auto res = events_->Get("/__standin/events");
    return res && res->status == 200 ? nlohmann::json::parse(res->body) : nlohmann::json::array();
  }

  // The number of events of this kind whose data satisfies pred.
  template <typename Pred>
  size_t count(const std::string& kind, Pred pred) {
    size_t n = 0;
    for (const auto& e : events()) n += e["kind"] == kind && pred(e["data"]);
    return n;
  }

  // The data of the last event of this kind that satisfies pred, once there is one.
  template <typename Pred>
  std::optional<nlohmann::json> wait_event(const std::string& kind, Pred pred,
                                           std::chrono::milliseconds limit) {
    std::optional<nlohmann::json> found;
    run_until(
        [&] {
          for (const auto& e : events()) {
            if (e["kind"] == kind && pred(e["data"])) found = e["data"];
          }
          return found.has_value();
        },
        limit);
    return found;
  }

  // The accept or refuse button of the program's open question dialog, once it is on screen.
  GtkWidget* dialog_button(bool accept, std::chrono::milliseconds limit) {
    GtkWidget* button = nullptr;
    run_until(
        [&] {
          GList* all = gtk_window_list_toplevels();
          for (GList* l = all; l; l = l->next) {
            if (GTK_IS_MESSAGE_DIALOG(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data))) {
              button = gtk_dialog_get_widget_for_response(
                  GTK_DIALOG(l->data), accept ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_REJECT);
            }
          }
          g_list_free(all);
          return button != nullptr;
        },
        limit);
    return button;
  }

  // Answers the program's open question dialog; when the answer was given, or nullopt when no
  // dialog came. With `pointer`, a real click of the X pointer on the button (xdotool), else the
  // button's own click.
  std::optional<std::chrono::system_clock::time_point> answer_dialog(
      bool accept, std::chrono::milliseconds limit, bool pointer = false) {
    GtkWidget* button = dialog_button(accept, limit);
    if (!button) return std::nullopt;
    auto at = std::chrono::system_clock::now();
    if (!pointer) {
      gtk_button_clicked(GTK_BUTTON(button));
      return at;
    }
    // Let the window manager place the dialog before reading where the button is.
    run_until([] { return false; }, std::chrono::milliseconds(300));
    int x = 0, y = 0, root_x = 0, root_y = 0;
    GtkWidget* top = gtk_widget_get_toplevel(button);
    GtkAllocation box;
    gtk_widget_get_allocation(button, &box);
    gtk_widget_translate_coordinates(button, top, box.width / 2, box.height / 2, &x, &y);
    gdk_window_get_origin(gtk_widget_get_window(top), &root_x, &root_y);
    const std::string click = "xdotool mousemove --sync " + std::to_string(root_x + x) + " " +
                              std::to_string(root_y + y) + " click 1";
    at = std::chrono::system_clock::now();
    if (std::system(click.c_str()) != 0) return std::nullopt;  // NOLINT(cert-env33-c)
    return at;
  }

  std::unique_ptr<Host> host;
  std::unique_ptr<App> app;
  std::string employer;  // the employer site's origin

 private:
  standin::Standin standin_;
  std::unique_ptr<httplib::Client> events_;
};

}  // namespace zindle::testing
