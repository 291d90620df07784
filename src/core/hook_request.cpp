#include "core/hook_request.h"

#include <string_view>

#include "common/url.h"

namespace zindle {

const std::string* HookRequest::field(const std::string& name) const {
  auto it = fields.find(name);
  return it == fields.end() ? nullptr : &it->second;
}

std::string HookRequest::action() const {
  const std::string* a = field("action");
  return a ? *a : std::string();
}

std::optional<HookUrl> parse_hook_url(const std::string& url) {
  // Query and fragment are split off by hand: they can be far longer than the URL parser takes,
  // and a hook with a large payload must still be recognised (and cancelled).
  size_t hash = url.find('#');
  std::string_view before_fragment = std::string_view(url).substr(0, hash);
  size_t question = before_fragment.find('?');
  auto parsed = parse_url(std::string(before_fragment.substr(0, question)));
  if (!parsed) return std::nullopt;
  HookUrl out;
  out.host = parsed->host;
  out.origin = parsed->origin;
  out.path = parsed->path;
  if (question != std::string_view::npos) {
    out.request.fields = parse_form(before_fragment.substr(question + 1));
  }
  if (hash != std::string::npos) out.request.fragment = url.substr(hash + 1);
  return out;
}

}  // namespace zindle
