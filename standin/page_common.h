// What every stand-in page shares: the bridge and event helpers, the look.
#pragma once

#include <string>

namespace standin {

// Page globals: frameTo(src) points a hidden iframe at src for 3 s;
// bridge(fields) sends a hook through a hidden iframe the way the client's own
// page scripts do; report(kind, data) posts an event;
// sendHook(fields, via) bridges a hook and reports it as "hook-sent";
// watchViewport(extra) reports the viewport on load and after every resize;
// reportControls(ids) reports the centres of those elements on load as
// "controls" {path, controls: {id: {x, y}}}; centreOf(el) is one such centre.
extern const char *const PAGE_COMMON_JS;

// A whole document: `title` is escaped, the other parts are inserted as given.
std::string html_page(const std::string &title, const std::string &style, const std::string &body,
                      const std::string &script);

}  // namespace standin
