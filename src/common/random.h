// Unpredictable values from the operating system's random source.
#pragma once

#include <cstddef>
#include <string>

namespace zindle {

// `bytes` random bytes as lower-case hexadecimal text. Aborts when the system has no random
// source: a guessable value would be worse than no program.
std::string random_hex(size_t bytes);

}  // namespace zindle
