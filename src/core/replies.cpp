/*
 * Builds pieces of the scripts sent to pages: joined call strings, fixed result words, and an
 * escape pass for the two line separators.
 */
#include "core/replies.h"

namespace zindle {

std::string reply_call(std::string_view before, std::string_view arg, std::string_view after) {
  std::string s;
  s.reserve(before.size() + arg.size() + after.size());
  s.append(before).append(arg).append(after);
  return s;
}

const char* reply_word(bool ok) { return ok ? "ok" : "error"; }
const char* reply_boolean(bool b) { return b ? "true" : "false"; }

std::string escape_line_separators(std::string_view script) {
  // U+2028 is E2 80 A8 and U+2029 is E2 80 A9 in UTF-8.
  std::string out;
  out.reserve(script.size());
  for (size_t i = 0; i < script.size(); ++i) {
    if (i + 2 < script.size() && script[i] == '\xE2' && script[i + 1] == '\x80' &&
        (script[i + 2] == '\xA8' || script[i + 2] == '\xA9')) {
      out += script[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out.push_back(script[i]);
    }
  }
  return out;
}

}  // namespace zindle
