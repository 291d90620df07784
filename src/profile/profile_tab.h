// The profile tab: the client's own small page for the common profile fields and the AI switch,
// loaded from a data: address and talking to the native side through its own hook path.
#pragma once

#include <string>

#include "core/core.h"
#include "host/host.h"

namespace zindle {

inline constexpr const char* PROFILE_TITLE = "投递档案";

// The page's HTML document: the bundled page script, its hook pointed at the service's base URL
// and carrying the hook proof.
std::string profile_page_document(const Core& app);
// "data:text/html;charset=utf-8," and the document, every byte other than A-Z a-z 0-9 - . _ ~
// written as %XX.
std::string profile_data_url(const std::string& document);
// Opens the profile tab, or activates it when it is already open; `on_navigate` answers the
// page's requests (the bridge's profile handler).
void open_profile_tab(Core& app, const NavigationHandler& on_navigate);

}  // namespace zindle
