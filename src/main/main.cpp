// zindle_desktop: the desktop client's entry point.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "common/log.h"
#include "host/gtk/gtk_host.h"
#include "main/app.h"
#include "main/command_line.h"
#include "main/identity.h"
#include "main/shell/startup.h"
#include "talks/sync.h"

namespace {

// ZINDLE_MAIN_URL counts only when it is valid UTF-8.
std::optional<std::string> main_url_from_env() {
  const char* value = std::getenv("ZINDLE_MAIN_URL");
  if (value == nullptr || !g_utf8_validate(value, -1, nullptr)) return std::nullopt;
  return std::string(value);
}

// Answers --version, --help and wrong arguments; returns the exit status, or nothing to go on.
std::optional<int> answer_command_line(int argc, char** argv, const zindle::BuildConfig& config) {
  using Ask = zindle::CommandLine::Ask;
  zindle::CommandLine line = zindle::parse_command_line({argv + 1, argv + argc});
  switch (line.ask) {
    case Ask::run:
      return std::nullopt;
    case Ask::version:
      static_cast<void>(std::fputs(zindle::version_text(config).c_str(), stdout));
      return 0;
    case Ask::help:
      static_cast<void>(std::fputs(zindle::help_text(config).c_str(), stdout));
      return 0;
    case Ask::error:
      static_cast<void>(std::fprintf(stderr, "zindle_desktop: %s\nTry 'zindle_desktop --help'.\n",
                                     line.error.c_str()));
      return zindle::USAGE_ERROR;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  g_set_prgname(zindle::APP_ID);
  g_set_application_name(zindle::APP_NAME);
  // GTK's options leave argv here without a display being opened, so that --version and --help
  // answer on a machine without one.
  gtk_parse_args(&argc, &argv);
  // The parse has just set the class to the capitalised program name; the desktop entry's
  // StartupWMClass names the identifier as it is.
  gdk_set_program_class(zindle::APP_ID);
  zindle::BuildConfig config = zindle::built_in_config();
  if (auto code = answer_command_line(argc, argv, config)) return *code;
  gtk_init(&argc, &argv);
  gtk_window_set_default_icon_name(zindle::APP_ID);

  auto host = zindle::make_gtk_host();
  zindle::App app(*host, std::move(config));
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
