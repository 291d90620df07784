// What the scripts the native side evaluates in pages are made of. Each subsystem writes its own
// replies (its replies.h); each calls a page function only when the page has defined it, so a
// page without it ignores the call.
#pragma once

#include <string>
#include <string_view>

namespace zindle {

// before, arg and after, joined: a call of a page function with arg as its argument list.
std::string reply_call(std::string_view before, std::string_view arg, std::string_view after);
// "ok" or "error".
const char* reply_word(bool ok);
// "true" or "false".
const char* reply_boolean(bool b);

// Replaces U+2028 and U+2029 by their \u escapes, for scripts that carry outside data.
std::string escape_line_separators(std::string_view script);

}  // namespace zindle
