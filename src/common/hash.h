// Digests of data held in memory, and the hexadecimal form that digests and tokens are written in.
#pragma once

#include <string>
#include <string_view>

namespace zindle {

// The bytes as lower-case hexadecimal text, two characters each.
std::string to_hex(std::string_view bytes);

// The SHA-256 of the bytes, as 64 lower-case hexadecimal characters.
std::string sha256_hex(std::string_view data);

}  // namespace zindle
