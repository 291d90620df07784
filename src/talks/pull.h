// Reading the career-centre site's talk list: the paged request and what each answer means.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/http.h"
#include "talks/records.h"

namespace zindle {

inline constexpr const char* TALKS_LIST_PATH = "/v5-api/jyxt/wzsy/getZhXjhQtListAjax.zf";
inline constexpr int TALKS_PAGE_SIZE = 100;
inline constexpr int TALKS_MAX_PAGES = 200;
inline constexpr std::chrono::seconds TALKS_TIMEOUT{60};
inline constexpr const char* TALKS_USER_AGENT = "zindle-desktop-talks/1.0 (user-contributed)";

struct TalksSite {
  std::string base_url;     // origin without trailing slash
  std::string school_code;  // five decimal digits
};

// The request for page `page` (from 1). The Cookie header goes only with a non-empty cookie.
HttpRequest talks_page_request(const TalksSite& site, int page,
                               const std::optional<std::string>& cookie);

struct TalksPull {
  enum class Outcome { records, login_required, failed };
  Outcome outcome = Outcome::records;
  std::vector<nlohmann::json> records;  // the records in the window, as the site sent them
  std::string error;                    // for failed
};

// Reads pages until the window is covered, the site has no more, or TALKS_MAX_PAGES. A failed
// page ends the pull; what earlier pages gave is then dropped.
TalksPull pull_talks(const TalksSite& site, const std::optional<std::string>& cookie,
                     const TalkWindow& window);

}  // namespace zindle
