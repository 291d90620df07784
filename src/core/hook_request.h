// A request from a page to the native side: the query of a navigation to the bridge's reserved
// path, or a message on the fill engine's private channel (see main/shell/bridge.h).
#pragma once

#include <map>
#include <optional>
#include <string>

namespace zindle {

struct HookRequest {
  std::map<std::string, std::string> fields;
  std::optional<std::string> fragment;  // still percent-encoded

  // The field's value, or nullptr when the request has no such field.
  const std::string* field(const std::string& name) const;
  std::string action() const;
};

// Splits a navigation URL into its path, host and request; nullopt when the URL does not parse.
struct HookUrl {
  std::string host;
  std::string origin;
  std::string path;
  HookRequest request;
};
std::optional<HookUrl> parse_hook_url(const std::string& url);

// The request field that proves a management request came from the program's own script in the
// top document of a page of the service (or in the profile page); its value is Core::hook_proof.
inline constexpr const char* PROOF_FIELD = "zindle-proof";

}  // namespace zindle
