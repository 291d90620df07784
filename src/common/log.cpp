#include "common/log.h"

#include <unistd.h>

#include <string>

namespace zindle {
namespace {

void write_line(std::string_view prefix, std::string_view text) {
  std::string line;
  line.reserve(prefix.size() + text.size() + 1);
  line.append(prefix).append(text).push_back('\n');
  size_t done = 0;
  while (done < line.size()) {
    ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

}  // namespace

void desktop_log(std::string_view text) { write_line("[desktop] ", text); }
void native_log(std::string_view text) { write_line("[native] ", text); }
void log_line(std::string_view text) { write_line("", text); }

}  // namespace zindle
