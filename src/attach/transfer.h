// Attachments between the pages and the store. The service's pages (the main page, the profile
// page, and tabs showing the service) manage the store; any tab's fill engine reads the list and
// a file's content, the content only with the user's consent.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

#include "attach/consent.h"
#include "core/core.h"
#include "core/hook_request.h"

namespace zindle {

// Bytes of content per piece of an attach-get answer.
inline constexpr size_t ATTACH_PIECE_BYTES = 262144;

// attach-list, attach-begin, attach-chunk, attach-commit or attach-delete (the request's action);
// the reply goes to the page world of the web view `reply_label`.
void attach_handle(Core& app, const std::string& reply_label, const HookRequest& request);
// The failure reply of a management action.
nlohmann::json attach_err(const std::string& op, const std::string& message);
// Sends a management reply to the page world of the web view `label`.
void attach_reply(Core& app, const std::string& label, const nlohmann::json& reply);

// The engine's reads carry `doc`, the token of the document that asks (see
// core/documents.h); a read from any other than the document the tab shows gets no answer,
// and every answer runs only in the document that asked.
// attach-meta: the store's list without hashes or dates, to the engine of the tab `label`.
void tab_attach_meta(Core& app, const std::string& label, const HookRequest& request);
// attach-get: one attachment's content in pieces, in order, to the engine of the tab `label`,
// which must be the active tab with no load under way; the first piece goes only once the user
// has allowed the document's origin to receive that attachment.
void tab_attach_get(AttachState& app, const std::string& label, const HookRequest& request);

// A request field read as an unsigned 64-bit decimal number (one leading "+" allowed); 0 for
// anything else, overflow included.
uint64_t decimal_or_zero(const std::string& text);

}  // namespace zindle
