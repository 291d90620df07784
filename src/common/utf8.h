// UTF-8 text taken apart into characters (Unicode scalar values) and put back together.
#pragma once

#include <string>
#include <string_view>

namespace zindle {

inline constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

// The characters of `text`. Bytes that do not form UTF-8 become U+FFFD, one for each maximal
// part of an ill-formed sequence, as browsers decode them.
std::u32string utf8_decode(std::string_view text);
// One character as UTF-8; a value that is not a scalar value (a surrogate, or beyond U+10FFFF)
// gives U+FFFD.
std::string utf8_encode(char32_t c);
std::string utf8_encode(std::u32string_view text);

}  // namespace zindle
