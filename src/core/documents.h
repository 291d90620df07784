// What each web view's top frame shows, kept from the host's load events: the committed
// document's address and origin, whether a load that may replace it is under way, and a token
// made for that document alone. Answers go to the document that asked, not to whatever the view
// shows by the time they are ready: a tab's engine learns its document's token when the document
// commits, its requests carry it, and what the program sends back runs only where it is held.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/core.h"

namespace zindle {

// The load handler of the web view `label`. For a tab (`engine` true) each committed document's
// engine is given its token, then `committed` runs (the fill notice of a tab goes when its
// document does).
LoadHandler make_load_handler(Core& app, const std::string& label, bool engine,
                              std::function<void()> committed = nullptr);
// What the view shows; nullopt before its first document commits.
std::optional<ShownDocument> document_of(Core& app, const std::string& label);
// Forgets a view that has closed.
void forget_document(Core& app, const std::string& label);

// Whether the view's committed document has the service's exact origin.
bool shows_service(Core& app, const std::string& label);
// Whether `token` names the document the view shows and no load is about to replace it.
bool is_current_document(Core& app, const std::string& label, const std::string& token);

// The script, run only in a document whose page-world origin is `origin`: a delivery that lands
// after the view has moved on to another site does nothing there.
std::string only_in_origin(std::string_view origin, std::string_view script);
// The engine-world script, run only in the document whose engine holds `token`.
std::string only_in_document(std::string_view token, std::string_view script);

}  // namespace zindle
