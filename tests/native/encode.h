// Percent-encoding for the requests tests send as pages would.
#pragma once

#include <cctype>
#include <string>

namespace zindle::testing {

// Every byte but ASCII letters and digits as %XX: what a page's encoding does and more, which
// every decoder accepts alike.
inline std::string percent_encode(const std::string& text) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      out += '%';
      out += HEX[c >> 4];
      out += HEX[c & 15];
    }
  }
  return out;
}

}  // namespace zindle::testing
