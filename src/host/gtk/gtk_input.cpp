#include "host/gtk/gtk_input.h"

#include <webkit2/webkit2.h>

#include <cmath>
#include <memory>

namespace zindle {
namespace {

struct EventFree {
  void operator()(GdkEvent* e) const { gdk_event_free(e); }
};
using EventPtr = std::unique_ptr<GdkEvent, EventFree>;

// GDK's event time in milliseconds, from a clock that only moves forward. WebKit counts clicks
// by event time: with one fixed time, two separate clicks would make a double click.
guint32 event_time() { return static_cast<guint32>(g_get_monotonic_time() / 1000); }

// What motion and button events share.
template <typename PointerEvent>
void place(PointerEvent& e, GdkWindow* window, double x, double y, double x_root, double y_root,
           GdkModifierType state) {
  e.window = GDK_WINDOW(g_object_ref(window));
  e.time = event_time();
  e.x = x;
  e.y = y;
  e.x_root = x_root;
  e.y_root = y_root;
  e.state = state;
}

// CSS pixels times the page zoom are the widget's logical pixels; GDK maps those to the
// screen's pixels with the window's scale factor by itself.
double zoom_of(GtkWidget* view) {
  double zoom = webkit_web_view_get_zoom_level(WEBKIT_WEB_VIEW(view));
  return zoom > 0 ? zoom : 1.0;
}

// Whether the sibling `a` lies above the sibling `b` (a comes later among its parent's children).
bool stacked_above(GtkWidget* a, GtkWidget* b) {
  GdkWindow* wa = gtk_widget_get_has_window(a) ? gtk_widget_get_window(a) : nullptr;
  GdkWindow* wb = gtk_widget_get_has_window(b) ? gtk_widget_get_window(b) : nullptr;
  if (wa && wb && gdk_window_get_parent(wa) == gdk_window_get_parent(wb)) {
    // GDK keeps a window's children topmost first.
    for (GList* l = gdk_window_peek_children(gdk_window_get_parent(wa)); l; l = l->next) {
      if (l->data == wa) return true;
      if (l->data == wb) return false;
    }
  }
  // Without windows of their own, later children are drawn over earlier ones.
  return true;
}

// The innermost widget shown at (x, y) of `widget`'s own coordinates. GTK 3 has no public
// picking, so this walks the children (internal ones too) that are drawn and contain the point.
GtkWidget* widget_at(GtkWidget* widget, int x, int y) {
  if (!GTK_IS_CONTAINER(widget)) return widget;
  struct Pick {
    GtkWidget* parent;
    int x, y;
    GtkWidget* found = nullptr;
    int found_x = 0, found_y = 0;
  } pick{widget, x, y};
  gtk_container_forall(
      GTK_CONTAINER(widget),
      [](GtkWidget* child, gpointer data) {
        auto* p = static_cast<Pick*>(data);
        if (!gtk_widget_is_drawable(child)) return;
        int cx = 0, cy = 0;
        if (!gtk_widget_translate_coordinates(p->parent, child, p->x, p->y, &cx, &cy)) return;
        GtkAllocation a;
        gtk_widget_get_allocation(child, &a);
        if (cx < 0 || cy < 0 || cx >= a.width || cy >= a.height) return;
        if (p->found && !stacked_above(child, p->found)) return;
        p->found = child;
        p->found_x = cx;
        p->found_y = cy;
      },
      &pick);
  return pick.found ? widget_at(pick.found, pick.found_x, pick.found_y) : widget;
}

guint keyval_for(const std::string& key) {
  if (key == "Tab") return GDK_KEY_Tab;
  if (key == "Enter") return GDK_KEY_Return;
  if (key == "Escape") return GDK_KEY_Escape;
  if (key == "ArrowUp") return GDK_KEY_Up;
  if (key == "ArrowDown") return GDK_KEY_Down;
  if (key == "Backspace") return GDK_KEY_BackSpace;
  // One character.
  const gchar* end = nullptr;
  if (key.empty() || !g_utf8_validate(key.c_str(), static_cast<gssize>(key.size()), &end)) return 0;
  gunichar c = g_utf8_get_char(key.c_str());
  if (g_utf8_next_char(key.c_str()) != key.c_str() + key.size()) return 0;
  guint keyval = gdk_unicode_to_keyval(c);
  // Characters without a key value of their own come back flagged; they have no key to press.
  return (keyval & 0x01000000) ? 0 : keyval;
}

}  // namespace

bool GtkInputTarget::window_active() { return gtk_window_is_active(GTK_WINDOW(window_)) != FALSE; }

Size GtkInputTarget::css_size() {
  double zoom = zoom_of(view_);
  return {gtk_widget_get_allocated_width(view_) / zoom,
          gtk_widget_get_allocated_height(view_) / zoom};
}

bool GtkInputTarget::shows_at(double x, double y) {
  double zoom = zoom_of(view_);
  int window_x = 0, window_y = 0;
  if (!gtk_widget_translate_coordinates(view_, window_, static_cast<int>(std::floor(x * zoom)),
                                        static_cast<int>(std::floor(y * zoom)), &window_x,
                                        &window_y)) {
    return false;
  }
  GtkWidget* hit = widget_at(window_, window_x, window_y);
  return hit == view_ || gtk_widget_is_ancestor(hit, view_);
}

void GtkInputTarget::focus() { gtk_widget_grab_focus(view_); }

bool GtkInputTarget::send(const MouseInput& event) {
  GdkWindow* window = gtk_widget_get_window(view_);
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(view_));
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!window || !pointer) return false;
  double zoom = zoom_of(view_);
  double x = event.x * zoom, y = event.y * zoom;
  if (!gtk_widget_get_has_window(view_)) {
    // The widget draws into its parent's window, at its allocation's offset.
    GtkAllocation a;
    gtk_widget_get_allocation(view_, &a);
    x += a.x;
    y += a.y;
  }
  int root_x = 0, root_y = 0;
  gdk_window_get_root_coords(window, static_cast<int>(std::floor(x)),
                             static_cast<int>(std::floor(y)), &root_x, &root_y);
  double x_root = root_x + (x - std::floor(x)), y_root = root_y + (y - std::floor(y));

  bool move = event.action == MouseAction::move;
  bool press = event.action == MouseAction::press;
  EventPtr e(gdk_event_new(move ? GDK_MOTION_NOTIFY : press ? GDK_BUTTON_PRESS : GDK_BUTTON_RELEASE));
  // The state is the one before the event: the button is down only while it is released.
  GdkModifierType state = event.action == MouseAction::release ? GDK_BUTTON1_MASK
                                                                : static_cast<GdkModifierType>(0);
  if (move) {
    place(e->motion, window, x, y, x_root, y_root, state);
  } else {
    place(e->button, window, x, y, x_root, y_root, state);
    e->button.button = 1;
  }
  gdk_event_set_device(e.get(), pointer);
  gdk_event_set_source_device(e.get(), pointer);
  gtk_main_do_event(e.get());
  return true;
}

bool GtkInputTarget::send(const KeyInput& event) {
  guint keyval = keyval_for(event.key);
  GdkDisplay* display = gtk_widget_get_display(view_);
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* keyboard = seat ? gdk_seat_get_keyboard(seat) : nullptr;
  // Key events go to the toplevel, which hands them to its focus widget.
  GdkWindow* window = gtk_widget_get_window(window_);
  if (keyval == 0 || !keyboard || !window) return false;

  // The hardware code of the key that types this key value, on the level that Shift selects, as
  // the keymap of the running display has it.
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  if (!gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys,
                                         &count) ||
      count == 0) {
    g_free(keys);
    return false;
  }
  GdkKeymapKey chosen = keys[0];
  for (gint i = 0; i < count; ++i) {
    if (keys[i].group == 0 && keys[i].level == (event.shift ? 1 : 0)) {
      chosen = keys[i];
      break;
    }
  }
  g_free(keys);

  EventPtr e(gdk_event_new(event.press ? GDK_KEY_PRESS : GDK_KEY_RELEASE));
  GdkEventKey& k = e->key;
  k.window = GDK_WINDOW(g_object_ref(window));
  k.time = event_time();
  k.state = event.shift ? GDK_SHIFT_MASK : static_cast<GdkModifierType>(0);
  k.keyval = keyval;
  k.length = 0;
  k.string = g_strdup("");
  k.hardware_keycode = static_cast<guint16>(chosen.keycode);
  k.group = static_cast<guint8>(chosen.group);
  k.is_modifier = 0;
  gdk_event_set_device(e.get(), keyboard);
  gdk_event_set_source_device(e.get(), keyboard);
  gtk_main_do_event(e.get());
  return true;
}

bool GtkInputTarget::insert_text(const std::string& text) {
  webkit_web_view_execute_editing_command_with_argument(WEBKIT_WEB_VIEW(view_), "InsertText",
                                                        text.c_str());
  return true;
}

}  // namespace zindle
