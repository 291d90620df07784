// Values fixed when the program is built.
#pragma once

#include <string>

namespace zindle {

struct BuildConfig {
  std::string base_url;      // origin without trailing slash
  std::string service_host;  // host part of base_url, as the URL parser presents it
  std::string talks_base_url;
  std::string talks_school;
  std::string talks_school_code;
  // Tabs a page may open without the user's gesture (see TabOpeners).
  int background_tabs_per_page = 10;

  // The service's origin: scheme, host and port, as url_origin writes them. A page is the
  // service's only when its origin is exactly this.
  std::string service_origin() const;
};

// The configuration this binary was built with.
BuildConfig built_in_config();

}  // namespace zindle
