// The host on GTK 3 with WebKitGTK: one frameless window holding the main web view and the tab
// web views as positioned children of a GtkLayout, all sharing one web context.
#pragma once

#include <memory>
#include <string>

#include "host/host.h"

namespace zindle {

// Creates the host. Call on the thread that will run the event loop, after gtk_init.
std::unique_ptr<Host> make_gtk_host();

}  // namespace zindle
