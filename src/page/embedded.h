// The bundled page scripts linked into the program.
#pragma once

#include <string_view>

namespace zindle {

// The script bundled under this name ("tab-strip", "nav-keys", "fill-bundle", ...); empty when
// the build has no such script.
std::string_view page_text(std::string_view name);

}  // namespace zindle
