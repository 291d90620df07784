/*
 * Tracks which tabs have a running fill, keyed by label in app.fills, and redraws the window's
 * notice after each change. fill_started and fill_ended change the map under its lock and release
 * it before calling show. show copies the sites under that lock and then hands the joined text to
 * the host.
 */
#include "tabs/fill_notice.h"

#include "common/log.h"
#include "core/documents.h"

namespace zindle {
namespace {

void show(TabsState& app) {
  std::vector<std::string> sites;
  {
    std::lock_guard lock(app.fills.mu);
    for (const auto& [label, site] : app.fills.site_by_label) sites.push_back(site);
  }
  app.core.host.set_notice(fill_notice_text(sites), FILL_NOTICE_TOP);
}

}  // namespace

std::string fill_notice_text(const std::vector<std::string>& sites) {
  if (sites.empty()) return {};
  std::string names;
  for (const auto& site : sites) {
    // Sites [a, b] give 「a」、「b」: the separator goes only between names.
    if (!names.empty()) names += "、";
    names += "「" + site + "」";
  }
  return "Zindle 正在把你的档案填入 " + names + "，提交请自己点";
}

void fill_started(TabsState& app, const std::string& label) {
  auto doc = document_of(app.core, label);
  // A document without an origin of its own (a local page, say) is named by its address.
  std::string site = doc ? (doc->origin.empty() ? doc->url : doc->origin) : std::string("?");
  {
    std::lock_guard lock(app.fills.mu);
    app.fills.site_by_label[label] = site;
  }
  desktop_log("fill started in " + label + ": " + site);
  show(app);
}

void fill_ended(TabsState& app, const std::string& label) {
  {
    std::lock_guard lock(app.fills.mu);
    // A label with no recorded fill returns here. A close or load without a fill then neither logs
    // nor redraws.
    if (app.fills.site_by_label.erase(label) == 0) return;
  }
  desktop_log("fill ended in " + label);
  show(app);
}

}  // namespace zindle
