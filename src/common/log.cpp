#include "common/log.h"

#include <unistd.h>

#include <string>

namespace zindle {
namespace {

// Text from pages (addresses, titles) may hold line breaks and other control characters: written
// as they are, one request could forge further log lines. They appear as \xNN instead.
void append_escaped(std::string& line, std::string_view text) {
  static constexpr char HEX[] = "0123456789abcdef";
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c != 0x7f) {
      line.push_back(ch);
      continue;
    }
    line.append("\\x").push_back(HEX[c >> 4]);
    line.push_back(HEX[c & 0xF]);
  }
}

void write_line(std::string_view prefix, std::string_view text) {
  std::string line;
  line.reserve(prefix.size() + text.size() + 1);
  line.append(prefix);
  append_escaped(line, text);
  line.push_back('\n');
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
