// Native input on GTK: GDK events made here and handed to a web view's own widget with
// gtk_main_do_event, inside this process. WebKit gives them to the page as the user's input
// (isTrusted); nothing reaches the X server or any other window.
#pragma once

#include <gtk/gtk.h>

#include "host/host.h"

namespace zindle {

// The WebKitWebView `view` inside the toplevel `window` as an input target. Main thread only;
// both widgets must outlive the target.
class GtkInputTarget final : public InputTarget {
 public:
  GtkInputTarget(GtkWidget* window, GtkWidget* view) : window_(window), view_(view) {}

  bool window_active() override;
  Size css_size() override;
  bool shows_at(double x, double y) override;
  void focus() override;
  bool send(const MouseInput& event) override;
  bool send(const KeyInput& event) override;
  bool insert_text(const std::string& text) override;

 private:
  GtkWidget* window_;
  GtkWidget* view_;
};

}  // namespace zindle
