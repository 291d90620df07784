// The talk sync's own work on a full list: 20,000 records in 200 pages of 100, filtered to the
// date window and fingerprinted. Prints milliseconds (median of the runs); not a test.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "talks/records.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int RECORDS = 20000;
constexpr int PAGE = 100;

// Records as a career-centre site lists them, in date order over the window, so that every
// record is looked at and kept.
std::vector<json> site_pages(std::chrono::sys_days today) {
  const char* companies[] = {"星海科技", "青禾数据", "远山互联", "明湖智能", "北辰消费"};
  std::vector<json> pages;
  for (int p = 0; p < RECORDS / PAGE; ++p) {
    json page = json::array();
    for (int i = p * PAGE; i < (p + 1) * PAGE; ++i) {
      std::string id = "XJH" + std::to_string(100000 + i);
      std::string company = companies[i % 5];
      page.push_back(
          {{"xjhbh", id},
           {"dwmc", company},
           {"xjhrq", zindle::iso_day(today + std::chrono::days(i * 31 / RECORDS)) + " 14:00"},
           {"xjhcdmc", "学生活动中心报告厅"},
           {"zbdz", "https://live.example.edu/" + id},
           {"xjhmc", company + " 2027 届校园招聘宣讲会"},
           {"xjhlx", "线下"}});
    }
    pages.push_back(std::move(page));
  }
  return pages;
}

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> xs) {
  std::sort(xs.begin(), xs.end());
  return xs[xs.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
  const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  const auto pages = site_pages(today);
  const auto window = zindle::talk_window(today);

  std::vector<double> filter_ms, fp_ms, total_ms;
  std::string fp;
  size_t kept_n = 0;
  for (int r = 0; r < runs; ++r) {
    auto start = Clock::now();
    std::vector<json> kept;
    for (const auto& page : pages) zindle::keep_in_window(page, window, kept);
    filter_ms.push_back(ms_since(start));
    auto fp_start = Clock::now();
    fp = zindle::talks_fingerprint(kept);
    fp_ms.push_back(ms_since(fp_start));
    total_ms.push_back(ms_since(start));
    kept_n = kept.size();
  }
  std::printf("talks: %zu of %d records kept, fingerprint %s…\n", kept_n, RECORDS,
              fp.substr(0, 12).c_str());
  std::printf("window filter  %7.2f ms\n", median(filter_ms));
  std::printf("fingerprint    %7.2f ms\n", median(fp_ms));
  std::printf("both           %7.2f ms   (median of %d runs; target under 50 ms)\n",
              median(total_ms), runs);
  return 0;
}
