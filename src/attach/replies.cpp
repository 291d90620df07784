/*
 * Wraps JSON replies for the page's attachment callbacks in guarded calls, each passed through
 * escape_line_separators before it is evaluated.
 */
#include "attach/replies.h"

#include "core/replies.h"

namespace zindle {

std::string attach_script(std::string_view reply_json) {
  return escape_line_separators(
      reply_call("window.__zindleAttach&&window.__zindleAttach(", reply_json, ");"));
}

std::string attach_meta_script(std::string_view list_json) {
  return escape_line_separators(
      reply_call("window.__zindleAttachMeta&&window.__zindleAttachMeta(", list_json, ");"));
}

std::string attach_data_script(std::string_view chunk_json) {
  return escape_line_separators(
      reply_call("window.__zindleAttachData&&window.__zindleAttachData(", chunk_json, ");"));
}

}  // namespace zindle
