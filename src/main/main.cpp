// zindle_desktop: the desktop client's entry point.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>

#include "common/log.h"
#include "host/gtk/gtk_host.h"
#include "main/app.h"
#include "main/shell/startup.h"
#include "main/talks/sync.h"

namespace {

// ZINDLE_MAIN_URL counts only when it is valid UTF-8.
std::optional<std::string> main_url_from_env() {
  const char* value = std::getenv("ZINDLE_MAIN_URL");
  if (value == nullptr || !g_utf8_validate(value, -1, nullptr)) return std::nullopt;
  return std::string(value);
}

}  // namespace

int main(int argc, char** argv) {
  g_set_prgname("com.zindle.desktop");
  g_set_application_name("Zindle");
  gtk_init(&argc, &argv);

  auto host = zindle::make_gtk_host();
  zindle::App app(*host, zindle::built_in_config());
  zindle::HostResult ready = zindle::setup(app, main_url_from_env());
  // The sync thread holds the application for the rest of the process, so it starts here and
  // not in setup, which tests run on applications that end before the process does.
  if (ready.ok) {
    ready = zindle::start_talks_sync(
        app, zindle::talks_schedule(std::getenv(zindle::TALKS_SCHEDULE_ENV)));
  }
  if (!ready.ok) {
    zindle::log_line("error while running zindle desktop: " + ready.error);
    return 1;
  }
  int code = host->run();
  // Short-lived worker threads may still hold the application handle; nothing is saved at exit,
  // so leave without running destructors under their feet.
  static_cast<void>(std::fflush(nullptr));
  std::_Exit(code);
}
