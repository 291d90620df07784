/*
 * Gives each model call its timestamp and price period, prices it in yuan, and appends usage
 * records to a JSONL file in the app-data directory. Callers take TimeParts at the call's start,
 * pass its peak flag to cost_cny, and hand the finished record to log_usage.
 */
#include "ai_plan/usage.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "common/app_data.h"
#include "common/files.h"

namespace zindle::ai_plan {
namespace {

constexpr const char* USAGE_FILE = "fill-ai-usage.jsonl";
constexpr double TOKENS_PER_PRICE_UNIT = 1'000'000.0;

bool peak_hour(int64_t hour) { return (hour >= 1 && hour <= 3) || (hour >= 6 && hour <= 9); }

}  // namespace

TimeParts now_parts(std::chrono::system_clock::time_point now) {
  using namespace std::chrono;
  auto secs = floor<seconds>(now);
  auto day = floor<days>(secs);
  unsigned weekday = year_month_weekday(day).weekday().iso_encoding();  // Monday 1 .. Sunday 7
  int64_t hour = duration_cast<hours>(secs - day).count();
  // Weekday and hour are those of the UTC day. UTC hours 1 to 9 fall on the same day at UTC+8, so
  // the weekday agrees. Example: Monday 02:30 UTC is weekday 1, hour 2, so peak.
  return {secs.time_since_epoch().count(), weekday <= 5 && peak_hour(hour)};
}

double cost_cny(const Cfg& cfg, const TokenUsage& usage, bool peak) {
  // Hits beyond the input count clamp the uncached part to zero. Example: in 1000, hit 400, out
  // 200 at prices 2, 0.5 and 8 per million give (1200 + 200 + 1600) / 1e6 = 0.003, which is then
  // multiplied by usd_cny.
  double uncached = usage.in > usage.hit ? static_cast<double>(usage.in - usage.hit) : 0.0;
  double dollars = (cfg.in_miss * uncached + cfg.in_hit * static_cast<double>(usage.hit) +
                    cfg.out * static_cast<double>(usage.out)) /
                   TOKENS_PER_PRICE_UNIT;
  return dollars * cfg.usd_cny * (peak ? 1.0 : 0.5);
}

void log_usage(Host& host, const nlohmann::json& record) {
  auto path = app_data_path(host, USAGE_FILE);
  // The directory is made on every call, so the first record needs no setup.
  if (!path || !make_dirs(host.app_data_dir()).ok) return;
  std::string line = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  // O_APPEND places each write at the end as one piece; the lock keeps this process's own
  // writers from ever splitting a line between them, whatever the file system does.
  static std::mutex mu;
  std::lock_guard lock(mu);
  // The file is opened per record, so no descriptor is kept across calls. O_CREAT gives a new file
  // USER_FILE_MODE.
  int fd = ::open(path->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, USER_FILE_MODE);
  if (fd < 0) return;
  ssize_t written = 0;
  do {
    written = ::write(fd, line.data(), line.size());
  } while (written < 0 && errno == EINTR);
  ::close(fd);
}

}  // namespace zindle::ai_plan
