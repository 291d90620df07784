/*
 * Decides which talk records fall in the sync's date window and reduces a list to a fingerprint.
 * keep_in_window takes each record's day as the first ten UTF-8 characters of xjhrq and compares
 * it as text with the window's ISO days. talks_fingerprint hashes the sorted lines of
 * FINGERPRINT_FIELDS.
 */
#include "talks/records.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string_view>

#include "common/hash.h"

namespace zindle {
namespace {

using nlohmann::json;

constexpr size_t DAY_CHARS = 10;
const char* const FINGERPRINT_FIELDS[] = {"xjhbh", "dwmc", "xjhrq", "xjhcdmc", "zbdz", "xjhmc"};

// The member as text; a missing member or one of another type counts as empty.
std::string_view text_of(const json& record, const char* key) {
  if (!record.is_object()) return {};
  auto it = record.find(key);
  if (it == record.end() || !it->is_string()) return {};
  return it->get_ref<const std::string&>();
}

// The first `n` characters (not bytes) of UTF-8 text, or nullopt when it has fewer.
std::optional<std::string_view> first_chars(std::string_view text, size_t n) {
  size_t chars = 0, i = 0;
  for (; i < text.size() && chars < n; ++chars) {
    auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the sequence length: below 0x80 one byte, below 0xE0 two, below 0xF0
    // three, otherwise four. A stray continuation byte counts as two.
    i += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  }
  if (chars < n) return std::nullopt;
  // A last sequence cut short can leave i past the end, hence the min.
  return text.substr(0, std::min(i, text.size()));
}

}  // namespace

std::string iso_day(std::chrono::sys_days day) {
  const std::chrono::year_month_day ymd{day};
  char buf[16];
  static_cast<void>(std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                                  static_cast<unsigned>(ymd.month()),
                                  static_cast<unsigned>(ymd.day())));
  return buf;
}

TalkWindow talk_window(std::chrono::sys_days today) {
  // Both ends are included, so the window spans 32 days: today and the 31 after it.
  return {iso_day(today), iso_day(today + std::chrono::days(TALKS_WINDOW_DAYS))};
}

bool keep_in_window(const json& records, const TalkWindow& window, std::vector<json>& kept) {
  for (const json& record : records) {
    auto day = first_chars(text_of(record, "xjhrq"), DAY_CHARS);
    // Fixed-width, zero-padded days sort as text in date order, so string comparison suffices; a
    // day equal to either end is kept.
    if (!day || *day < window.first) continue;
    if (*day > window.last) return false;
    kept.push_back(record);
  }
  return true;
}

std::string talks_fingerprint(const std::vector<json>& records) {
  std::vector<std::string> lines;
  lines.reserve(records.size());
  for (const json& record : records) {
    std::string line;
    for (size_t i = 0; i < std::size(FINGERPRINT_FIELDS); ++i) {
      if (i) line.push_back('|');
      line.append(text_of(record, FINGERPRINT_FIELDS[i]));
    }
    lines.push_back(std::move(line));
  }
  // Sorting makes the result independent of the site's record order.
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) text.push_back('\n');
    text.append(lines[i]);
  }
  return sha256_hex(text);
}

}  // namespace zindle
