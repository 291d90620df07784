// Diagnostic lines on standard error. Each line is written with one call so that lines from
// different threads never interleave, and control characters in the text (a line break in an
// address a page sent, say) are written as \xNN, so that one call is always one line.
#pragma once

#include <string_view>

namespace zindle {

// Writes "[desktop] " + text + "\n".
void desktop_log(std::string_view text);
// Writes "[native] " + text + "\n".
void native_log(std::string_view text);
// Writes text + "\n", for the few lines that carry no prefix.
void log_line(std::string_view text);

}  // namespace zindle
