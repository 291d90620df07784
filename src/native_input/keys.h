// The keyboard of native typing: which characters are typed as key presses on a US keyboard (and
// which of them need Shift), and the named keys a page may ask for.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zindle {

struct KeyStroke {
  std::string key;  // the character itself, as the key press reports it
  bool shift = false;
  bool operator==(const KeyStroke&) const = default;
};

// The key press that types c: a to z, 0 to 9, space and , - . / = plain; A to Z, + @ and _ with
// Shift. Every other character has no key here and is inserted as text.
std::optional<KeyStroke> key_for(char32_t c);

// Tab, Enter, Escape, ArrowUp, ArrowDown and Backspace.
bool is_named_key(std::string_view name);

}  // namespace zindle
