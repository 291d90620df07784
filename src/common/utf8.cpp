/*
 * Converts between UTF-8 bytes and char32_t characters. The decoder checks each sequence byte by
 * byte against the ranges its lead byte allows, and emits U+FFFD for a bad lead byte or a
 * cut-short sequence. The encoder first maps surrogates and values past U+10FFFF to U+FFFD, then
 * writes one to four bytes. The string overload joins the results of each character.
 */
#include "common/utf8.h"

namespace zindle {

std::u32string utf8_decode(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    // The continuation bytes needed, and the range the first of them must lie in: the narrower
    // ranges after E0, ED, F0 and F4 rule out overlong forms, surrogates and values past U+10FFFF.
    int need = 0;
    unsigned char low = 0x80, high = 0xBF;
    char32_t c = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      need = 1;
      c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      need = 2;
      c = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      need = 3;
      c = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      // Continuation bytes 80–BF, C0 and C1 (which could only start overlong forms) and F5–FF
      // cannot lead a sequence. Each gives one U+FFFD.
      out.push_back(REPLACEMENT_CHARACTER);
      ++i;
      continue;
    }
    size_t used = 1;
    bool complete = true;
    for (int k = 0; k < need; ++k) {
      if (i + used >= text.size()) {
        complete = false;
        break;
      }
      auto b = static_cast<unsigned char>(text[i + used]);
      // A failing byte is not consumed. For E0 41, E0 gives U+FFFD, and 41 is decoded as 'A' on
      // the next pass.
      if (b < low || b > high) {
        complete = false;
        break;
      }
      c = (c << 6) | (b & 0x3F);
      ++used;
      // Only the first continuation byte has a narrowed range. Later ones take the full 80–BF.
      low = 0x80;
      high = 0xBF;
    }
    out.push_back(complete ? c : REPLACEMENT_CHARACTER);
    i += used;
  }
  return out;
}

std::string utf8_encode(char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = REPLACEMENT_CHARACTER;
  std::string out;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
  return out;
}

std::string utf8_encode(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) out += utf8_encode(c);
  return out;
}

}  // namespace zindle
