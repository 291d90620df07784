/*
 * Splits absolute addresses into ParsedUrl parts with libcurl's URL API, and decodes form and
 * percent escapes by hand. parse_url owns the CURLU handle through a unique_ptr, and url_part
 * copies each string libcurl allocates and then frees it. url_origin builds on parse_url.
 * url_scheme reads the text directly, without the parser, and parse_form runs both sides of each
 * pair through the shared decoder.
 */
#include "common/url.h"

#include <curl/curl.h>

#include <cctype>
#include <memory>

namespace zindle {
namespace {

struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

std::optional<std::string> url_part(CURLU* u, CURLUPart part) {
  char* value = nullptr;
  // nullopt also covers parts the URL lacks, which is how a missing query or fragment stays
  // nullopt rather than becoming an empty string.
  if (curl_url_get(u, part, &value, 0) != CURLUE_OK || value == nullptr) return std::nullopt;
  std::string out(value);
  curl_free(value);
  return out;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string decode_escapes(std::string_view text, bool plus_is_space) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+' && plus_is_space) {
      out.push_back(' ');
    } else if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

std::optional<ParsedUrl> parse_url(const std::string& text, std::string* error) {
  std::unique_ptr<CURLU, UrlDeleter> u(curl_url());
  if (!u) return std::nullopt;
  CURLUcode rc = curl_url_set(u.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME);
  if (rc != CURLUE_OK) {
    if (error) *error = curl_url_strerror(rc);
    return std::nullopt;
  }
  ParsedUrl out;
  out.normalized = url_part(u.get(), CURLUPART_URL).value_or(text);
  out.scheme = url_part(u.get(), CURLUPART_SCHEME).value_or("");
  out.host = url_part(u.get(), CURLUPART_HOST).value_or("");
  for (char& c : out.host) {
    // Only ASCII letters are lowered, so "Example.COM" and "example.com" give the same host and
    // origin.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (!out.host.empty()) {
    out.origin = out.scheme + "://" + out.host;
    char* port = nullptr;
    if (curl_url_get(u.get(), CURLUPART_PORT, &port, CURLU_NO_DEFAULT_PORT) == CURLUE_OK && port) {
      out.origin += std::string(":") + port;
    }
    curl_free(port);
  }
  out.path = url_part(u.get(), CURLUPART_PATH).value_or("/");
  out.query = url_part(u.get(), CURLUPART_QUERY);
  out.fragment = url_part(u.get(), CURLUPART_FRAGMENT);
  return out;
}

std::string url_origin(const std::string& text) {
  auto parsed = parse_url(text);
  return parsed ? parsed->origin : std::string();
}

std::string url_scheme(std::string_view text) {
  size_t colon = text.find(':');
  if (colon == 0 || colon == std::string_view::npos) return {};
  std::string scheme;
  for (size_t i = 0; i < colon; ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    // The first character must be a letter. For example, "1x:" and "a/b:" give empty, and
    // "Web+Ext:" gives "web+ext".
    bool ok = std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
    if (!ok) return {};
    scheme.push_back(static_cast<char>(std::tolower(c)));
  }
  return scheme;
}

std::string form_decode(std::string_view text) { return decode_escapes(text, true); }

std::string percent_decode(std::string_view text) { return decode_escapes(text, false); }

std::map<std::string, std::string> parse_form(std::string_view query) {
  std::map<std::string, std::string> out;
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    // The rest is advanced before the empty check, so "a=1&&b=2" skips its empty pair. A name
    // without '=' gets an empty value.
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    if (pair.empty()) continue;
    size_t eq = pair.find('=');
    std::string name = form_decode(pair.substr(0, eq));
    std::string value = eq == std::string_view::npos ? "" : form_decode(pair.substr(eq + 1));
    out[std::move(name)] = std::move(value);
  }
  return out;
}

}  // namespace zindle
