#include "main/app.h"

#include <thread>

#include "common/random.h"
#include "common/url.h"

namespace zindle {

App::App(Host& h, BuildConfig c) : host(h), config(std::move(c)), hook_proof(random_hex(16)) {
  tabs.order = {"main"};
  tabs.metas["main"] = TabMeta{config.base_url, "Zindle"};
  tabs.active = "main";
  tabs.last_open_at = now();
}

void Workers::spawn(std::function<void()> fn) {
  {
    std::lock_guard lock(mu_);
    ++running_;
  }
  std::thread([this, fn = std::move(fn)] {
    fn();
    std::lock_guard lock(mu_);
    if (--running_ == 0) idle_.notify_all();
  }).detach();
}

void Workers::wait_idle() {
  std::unique_lock lock(mu_);
  idle_.wait(lock, [this] { return running_ == 0; });
}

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
