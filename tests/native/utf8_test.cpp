/*
 * Checks UTF-8 decoding and encoding and percent decoding. Ill-formed input is never rejected:
 * each bad part becomes U+FFFD, and percent_decode leaves anything that is not a complete
 * two-digit escape as it is.
 */
#include <gtest/gtest.h>

#include "common/url.h"
#include "common/utf8.h"

namespace zindle {
namespace {

// A truncated sequence yields a single replacement. An overlong, surrogate or out-of-range start
// yields one per byte, because decoding stops at the first byte that cannot continue and each
// remaining byte is then a stray continuation.
TEST(Utf8, DecodesCharactersAndReplacesEachIllFormedPartOnce) {
  struct Case {
    std::string bytes;
    std::u32string chars;
  };
  const Case cases[] = {
      {"", U""},
      {"Ab3", U"Ab3"},
      {"\xE4\xB8\xAD\xF0\x9F\x98\x80", U"中😀"},
      {"a\xFF" "b", U"a\uFFFDb"},
      {"\xE4\xB8" "A", U"\uFFFDA"},          // a character cut short
      {"\xE4\xB8", U"\uFFFD"},               // ... at the end
      {"\xC0\xAF", U"\uFFFD\uFFFD"},         // an overlong form
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // a surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"\x80\x80", U"\uFFFD\uFFFD"},         // stray continuation bytes
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_decode(c.bytes), c.chars) << c.bytes;
}

// Values that are not Unicode scalar values, a lone surrogate or anything above U+10FFFF, encode
// as U+FFFD instead of failing.
TEST(Utf8, EncodesCharactersBack) {
  EXPECT_EQ(utf8_encode(U"Ab中😀"), "Ab\xE4\xB8\xAD\xF0\x9F\x98\x80");
  EXPECT_EQ(utf8_encode(char32_t{0xD800}), "\xEF\xBF\xBD");
  EXPECT_EQ(utf8_encode(char32_t{0x110000}), "\xEF\xBF\xBD");
}

// Unlike parse_form, '+' stays '+' here. In "%%41" the first '%' fails as an escape, so decoding
// resumes at the second.
TEST(PercentDecoding, DecodesEscapesOfEitherCaseAndKeepsEverythingElse) {
  struct Case {
    const char* text;
    std::string decoded;
  };
  const Case cases[] = {
      {"a+b%20c", "a+b c"},  {"%e4%B8%ad", "中"}, {"100%", "100%"}, {"%4", "%4"},
      {"%zz%41", "%zzA"},    {"%%41", "%A"},      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(percent_decode(c.text), c.decoded) << c.text;
}

}  // namespace
}  // namespace zindle
