#include "profile/profile_tab.h"

#include <algorithm>

#include "common/log.h"
#include "core/documents.h"
#include "core/scripts.h"
// The profile page opens in a tab of its own, beside the web tabs.
#include "tabs/tabs.h"

namespace zindle {
namespace {

bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string profile_page_document(const Core& app) {
  std::string script = page_text_for(app, "profile-page");
  // The script puts the style sheet and the form in place while the document is parsed.
  return "<!doctype html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         "<title>" +
         std::string(PROFILE_TITLE) + "</title></head><body><script>" + script +
         "</script></body></html>";
}

std::string profile_data_url(const std::string& document) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string url = "data:text/html;charset=utf-8,";
  url.reserve(url.size() + document.size() * 3);
  for (unsigned char c : document) {
    if (unreserved(c)) {
      url.push_back(static_cast<char>(c));
    } else {
      url.push_back('%');
      url.push_back(HEX[c >> 4]);
      url.push_back(HEX[c & 0xF]);
    }
  }
  return url;
}

void open_profile_tab(Core& app, const NavigationHandler& on_navigate) {
  desktop_log("open_profile_tab");
  bool open = false;
  {
    std::lock_guard lock(app.tabs.order_mu);
    const auto& order = app.tabs.order;
    open = std::find(order.begin(), order.end(), PROFILE_LABEL) != order.end();
  }
  if (open) {
    activate_tab(app, PROFILE_LABEL);
    return;
  }
  if (!app.host.has_window("main")) return;

  WebViewSpec spec;
  spec.label = PROFILE_LABEL;
  // Built from unreserved characters and escapes only, the address always parses.
  spec.url = profile_data_url(profile_page_document(app));
  spec.on_navigate = on_navigate;
  spec.on_load = make_load_handler(app, PROFILE_LABEL, false);
  // The page gets the profile as it is: it must never be replaced by another (a dropped link,
  // say).
  spec.on_document = [own = spec.url](const std::string& url) {
    if (url == own) return true;
    desktop_log("the profile tab shows only its own page, refused: " + url);
    return false;
  };
  HostResult added = app.host.add_child_webview(spec, active_tab_bounds(app));
  if (!added.ok) {
    desktop_log("open_profile_tab failed to create the child web view: " + added.error);
    return;
  }
  register_tab(app, PROFILE_LABEL, "profile", PROFILE_TITLE);
}

}  // namespace zindle
