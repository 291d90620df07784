// Base64 (RFC 4648, standard alphabet, "=" padding).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zindle {

std::string base64_encode(std::string_view data);

// The bytes of strict base64 text: a length that is a multiple of 4, only the standard alphabet,
// and "=" only as the last one or two characters. Empty text decodes to no bytes. nullopt for
// anything else.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace zindle
