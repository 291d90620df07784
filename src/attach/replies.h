// The scripts the attachment actions evaluate in pages. Each calls a page function only when the
// page has defined it, so a page without it ignores the call.
#pragma once

#include <string>
#include <string_view>

namespace zindle {

std::string attach_script(std::string_view reply_json);
std::string attach_meta_script(std::string_view list_json);
std::string attach_data_script(std::string_view chunk_json);

}  // namespace zindle
