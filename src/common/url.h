// URL parsing (libcurl's parser) and application/x-www-form-urlencoded decoding.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zindle {

struct ParsedUrl {
  std::string normalized;  // the whole URL as the parser writes it back
  std::string scheme;
  std::string host;        // lower-case, without port; empty when the URL has none
  // "scheme://host" with ":port" when the port is not the scheme's default; empty when the URL
  // has no host. Two addresses are of one site only when their origins are equal.
  std::string origin;
  std::string path;        // still percent-encoded
  std::optional<std::string> query;     // without '?', still encoded
  std::optional<std::string> fragment;  // without '#', still encoded
};

// Parses an absolute URL of any scheme; nullopt when it does not parse, with the parser's reason
// in *error when error is given.
std::optional<ParsedUrl> parse_url(const std::string& text, std::string* error = nullptr);

// The origin of the address (see ParsedUrl::origin); empty when it does not parse or has no host.
std::string url_origin(const std::string& text);

// The scheme the text starts with ("letter *(letter / digit / + / - / .)" and a colon), in lower
// case; empty when it starts with none.
std::string url_scheme(std::string_view text);

// Decodes one form-urlencoded component: '+' is a space, %XX a byte; a '%' that does not start a
// valid escape stays as it is.
std::string form_decode(std::string_view text);
// Decodes percent escapes alone: %XX (either case) is a byte, any other '%' stays as it is, and
// '+' stays a '+'. For address fragments, which are not form-encoded.
std::string percent_decode(std::string_view text);

// Query pairs in order; a repeated name keeps its last value. Empty pairs are skipped.
std::map<std::string, std::string> parse_form(std::string_view query);

}  // namespace zindle
