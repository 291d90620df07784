/*
 * Looks up a bundled script by name in the table of entries generated for the build.
 */
#include "page/embedded.h"

namespace zindle::page_detail {
struct Entry {
  const char* name;
  const char* begin;
  const char* end;
};
}  // namespace zindle::page_detail

#include "page_table.inc"

namespace zindle {

std::string_view page_text(std::string_view name) {
  for (const auto& e : page_detail::ENTRIES) {
    // The first entry whose name matches wins; an unknown name gives an empty view.
    if (name == e.name) return {e.begin, static_cast<size_t>(e.end - e.begin)};
  }
  return {};
}

}  // namespace zindle
