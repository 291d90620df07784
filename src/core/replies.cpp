#include "main/shell/callbacks.h"

namespace zindle {
namespace {

std::string call(std::string_view before, std::string_view arg, std::string_view after) {
  std::string s;
  s.reserve(before.size() + arg.size() + after.size());
  s.append(before).append(arg).append(after);
  return s;
}

const char* word(bool ok) { return ok ? "ok" : "error"; }
const char* boolean(bool b) { return b ? "true" : "false"; }

}  // namespace

std::string set_tabs_script(std::string_view payload_json) {
  return call("window.__zindleSetTabs && window.__zindleSetTabs(", payload_json, ");");
}

std::string set_profile_script(std::string_view profile_json) {
  return call("window.__zindleSetProfile&&window.__zindleSetProfile(", profile_json, ");");
}

std::string fill_push_script(std::string_view fill_bundle, bool ai_on,
                             std::string_view profile_json) {
  std::string s = call("if(!window.__ZINDLE_FILL__){", fill_bundle, "}");
  s += ai_on ? "window.__zindleAiOn=true;" : "window.__zindleAiOn=false;";
  s += set_profile_script(profile_json);
  return s;
}

std::string profile_saved_script(bool ok) {
  return call("window.__zindleProfileSaved && window.__zindleProfileSaved('", word(ok), "');");
}

std::string set_fullscreen_script(bool on) {
  return call("window.__zindleSetFullscreen && window.__zindleSetFullscreen(", boolean(on), ");");
}

std::string set_window_active_script(bool active) {
  return call("window.__zindleSetWindowActive && window.__zindleSetWindowActive(",
              boolean(active), ");");
}

std::string settings_script(std::string_view settings_json) {
  return call("window.__zindleSettings&&window.__zindleSettings(", settings_json, ");");
}

std::string settings_saved_script(bool ok) {
  return call("window.__zindleSettingsSaved&&window.__zindleSettingsSaved('", word(ok), "');");
}

std::string attach_script(std::string_view reply_json) {
  return escape_line_separators(
      call("window.__zindleAttach&&window.__zindleAttach(", reply_json, ");"));
}

std::string attach_meta_script(std::string_view list_json) {
  return escape_line_separators(
      call("window.__zindleAttachMeta&&window.__zindleAttachMeta(", list_json, ");"));
}

std::string attach_data_script(std::string_view chunk_json) {
  return escape_line_separators(
      call("window.__zindleAttachData&&window.__zindleAttachData(", chunk_json, ");"));
}

std::string native_done_script(uint64_t id, bool ok, std::string_view message_json) {
  std::string args = std::to_string(id) + "," + boolean(ok) + ",";
  args.append(message_json);
  return call("window.__zindleNativeDone&&window.__zindleNativeDone(", args, ")");
}

std::string ai_done_script(uint64_t id, std::string_view reply_json) {
  std::string args = std::to_string(id) + ",";
  args.append(reply_json);
  return call("window.__zindleAiDone&&window.__zindleAiDone(", args, ")");
}

std::string talks_push_script(std::string_view payload_json) {
  return escape_line_separators(
      call("window.__zindleTalksPush && window.__zindleTalksPush(", payload_json, ");"));
}

std::string talks_need_login_script(std::string_view site_root) {
  return call("window.__zindleTalksNeedLogin && window.__zindleTalksNeedLogin('", site_root,
              "');");
}

std::string talks_login_done_script() {
  return "window.__zindleTalksLoginDone && window.__zindleTalksLoginDone();";
}

std::string escape_line_separators(std::string_view script) {
  // U+2028 is E2 80 A8 and U+2029 is E2 80 A9 in UTF-8.
  std::string out;
  out.reserve(script.size());
  for (size_t i = 0; i < script.size(); ++i) {
    if (i + 2 < script.size() && script[i] == '\xE2' && script[i + 1] == '\x80' &&
        (script[i + 2] == '\xA8' || script[i + 2] == '\xA9')) {
      out += script[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out.push_back(script[i]);
    }
  }
  return out;
}

}  // namespace zindle
