/*
 * Checks the URL helpers in common/url.h with table-driven cases. parse_form turns a query string
 * into a name-to-value map. parse_url splits an absolute URL into parts or reports an error.
 * url_origin reduces a URL to scheme, host and a non-default port, and url_scheme extracts the
 * scheme. Each row is checked on its own, and its input is streamed into the failure message so a
 * failing row names itself.
 */
#include <gtest/gtest.h>

#include "common/url.h"

namespace zindle {
namespace {

// Repeated names collapse to the last value because the result is a std::map. '+' becomes a space,
// and a '%' not followed by two hex digits is kept literally.
TEST(FormDecoding, DecodesPairsInOrderAndKeepsTheLastOfRepeatedNames) {
  struct Case {
    const char* query;
    std::map<std::string, std::string> expected;
  };
  // In the "flag&&=x&k=" row a bare name maps to an empty value and "=x" gives the empty name. The
  // last row shows that escaped '=' and '&' are decoded only after splitting, so they land inside
  // the name and value.
  const Case cases[] = {
      {"", {}},
      {"action=hello", {{"action", "hello"}}},
      {"a=1&a=2&a=3", {{"a", "3"}}},
      {"q=a+b%20c", {{"q", "a b c"}}},
      {"q=%E6%8A%95%E9%80%92", {{"q", "投递"}}},
      {"q=100%&r=%zz&s=%4", {{"q", "100%"}, {"r", "%zz"}, {"s", "%4"}}},
      {"flag&&=x&k=", {{"flag", ""}, {"", "x"}, {"k", ""}}},
      {"url=https%3A%2F%2Fa.example%2F%3Fx%3D1%26y%3D2", {{"url", "https://a.example/?x=1&y=2"}}},
      {"a%3Db=c%26d", {{"a=b", "c&d"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_form(c.query), c.expected) << c.query;
}

// The host is lower-cased and loses its port, while query and fragment stay percent-encoded
// exactly as given.
TEST(UrlParsing, PresentsHostLowerCaseWithoutPortAndKeepsQueryAndFragmentEncoded) {
  auto u = parse_url("HTTPS://Svc.Example:8443/__desktop_hook__?action=x%20y#%7B%22a%22%7D");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->host, "svc.example");
  EXPECT_EQ(u->path, "/__desktop_hook__");
  EXPECT_EQ(u->query, "action=x%20y");
  EXPECT_EQ(u->fragment, "%7B%22a%22%7D");

  // With no path the path reads as "/". A missing query or fragment tests false, so it stays
  // distinct from an empty one.
  auto bare = parse_url("https://svc.example");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->path, "/");
  EXPECT_FALSE(bare->query);
  EXPECT_FALSE(bare->fragment);
}

// The default port is dropped only when it matches the scheme, so 443 under http stays. User info
// is removed and IPv6 brackets kept, while opaque schemes and non-URLs give an empty origin.
TEST(UrlOrigin, IsSchemeHostAndAnyPortButTheDefault) {
  const std::pair<const char*, const char*> cases[] = {
      {"HTTPS://Svc.Example:8443/a?b#c", "https://svc.example:8443"},
      {"https://svc.example:443/x", "https://svc.example"},
      {"http://svc.example:80", "http://svc.example"},
      {"http://svc.example:443/", "http://svc.example:443"},
      {"http://127.0.0.1:18480/__desktop_hook__", "http://127.0.0.1:18480"},
      {"http://user:pw@svc.example/", "http://svc.example"},
      {"http://[::1]:8080/", "http://[::1]:8080"},
      {"data:text/html,hi", ""},
      {"about:blank", ""},
      {"not a url", ""},
  };
  for (const auto& [text, origin] : cases) EXPECT_EQ(url_origin(text), origin) << text;
}

// For each input parse_url returns something false and fills the optional error string. Only a
// non-empty message is required, not its wording.
TEST(UrlParsing, RejectsWhatIsNotAnAbsoluteUrlAndSaysWhy) {
  for (const char* text : {"", "not a url", "/relative/path", "://missing-scheme"}) {
    std::string error;
    EXPECT_FALSE(parse_url(text, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

}  // namespace
// A scheme must start with a letter and may contain '+', '.' and '-'. An empty scheme, a '/'
// before the colon or a leading digit all give "".
TEST(UrlScheme, IsTheLowerCasedPrefixBeforeTheColonWhenItIsOne) {
  const std::pair<const char*, const char*> cases[] = {
      {"HTTPS://a.example/", "https"}, {"javascript:alert(1)", "javascript"},
      {"view-source:http://a/", "view-source"}, {"a+b.c:x", "a+b.c"}, {"not a url", ""},
      {"/relative:path", ""}, {":nothing", ""}, {"1http://a/", ""}, {"", ""},
  };
  for (const auto& [text, scheme] : cases) EXPECT_EQ(url_scheme(text), scheme) << text;
}

}  // namespace zindle
