/*
 * Maps characters to key presses on a US keyboard, and checks key names against a fixed list of
 * six.
 */
#include "native_input/keys.h"

#include <array>

namespace zindle {

std::optional<KeyStroke> key_for(char32_t c) {
  // The cast keeps only the low byte, which is the character itself for every case below, since
  // all of them are ASCII.
  auto plain = [](char32_t ch) { return KeyStroke{std::string(1, static_cast<char>(ch)), false}; };
  auto shifted = [](char32_t ch) { return KeyStroke{std::string(1, static_cast<char>(ch)), true}; };
  if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return plain(c);
  // Capitals report the capital as the key, with Shift set: 'A' gives {"A", true}.
  if (c >= 'A' && c <= 'Z') return shifted(c);
  switch (c) {
    case ' ':
    case ',':
    case '-':
    case '.':
    case '/':
    case '=':
      return plain(c);
    case '+':  // the = key
    case '@':  // the 2 key
    case '_':  // the - key
      return shifted(c);
    default:
      // Anything else, any non-ASCII character included, gets no key stroke.
      return std::nullopt;
  }
}

bool is_named_key(std::string_view name) {
  static constexpr std::array<std::string_view, 6> NAMED = {"Tab",     "Enter",     "Escape",
                                                            "ArrowUp", "ArrowDown", "Backspace"};
  for (std::string_view n : NAMED) {
    if (n == name) return true;
  }
  return false;
}

}  // namespace zindle
