// The career-centre site's talk records as the sync sees them: which fall in the date window,
// and the fingerprint that tells whether a list changed.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zindle {

inline constexpr int TALKS_WINDOW_DAYS = 31;

// First and last day, both included, as "YYYY-MM-DD".
struct TalkWindow {
  std::string first;
  std::string last;
};

// From `today` to TALKS_WINDOW_DAYS days later.
TalkWindow talk_window(std::chrono::sys_days today);

// "YYYY-MM-DD" with a four-digit year.
std::string iso_day(std::chrono::sys_days day);

// Appends the records of one page that fall in the window to `kept`, in order. A record's day is
// the first ten characters of its `xjhrq`; a record with fewer is skipped, one before the window
// is skipped, and the first one after it ends the scan. Returns false when that happened: the
// site lists talks in date order, so nothing later can fall in the window.
bool keep_in_window(const nlohmann::json& records, const TalkWindow& window,
                    std::vector<nlohmann::json>& kept);

// SHA-256 (lower-case hex) of the records' identifying fields, one line per record, lines
// sorted: the same talks give the same fingerprint in any order and whatever else changed.
std::string talks_fingerprint(const std::vector<nlohmann::json>& records);

}  // namespace zindle
