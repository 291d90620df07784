#include "common/random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace zindle {

std::string random_hex(size_t bytes) {
  static constexpr char HEX[] = "0123456789abcdef";
  std::vector<unsigned char> raw(bytes);
  size_t done = 0;
  while (done < bytes) {
    ssize_t n = getrandom(raw.data() + done, bytes - done, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) std::abort();
    done += static_cast<size_t>(n);
  }
  std::string out;
  out.reserve(bytes * 2);
  for (unsigned char c : raw) {
    out.push_back(HEX[c >> 4]);
    out.push_back(HEX[c & 0xF]);
  }
  return out;
}

}  // namespace zindle
