/*
 * Fills BuildConfig from macros defined at build time. service_host is parsed from base_url once
 * here and is left empty when that URL does not parse. service_origin is recomputed on each call.
 */
#include "core/build_config.h"

#include "common/url.h"

namespace zindle {

std::string BuildConfig::service_origin() const { return url_origin(base_url); }

BuildConfig built_in_config() {
  BuildConfig c;
  c.base_url = ZINDLE_BASE_URL;
  auto parsed = parse_url(c.base_url);
  c.service_host = parsed ? parsed->host : "";
  c.talks_base_url = ZINDLE_TALKS_BASE_URL;
  c.talks_school = ZINDLE_TALKS_SCHOOL;
  c.talks_school_code = ZINDLE_TALKS_SCHOOL_CODE;
  c.background_tabs_per_page = ZINDLE_BACKGROUND_TABS_PER_PAGE;
  return c;
}

}  // namespace zindle
