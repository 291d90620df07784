// The program's own command-line arguments, read after GTK has taken out its options (--display
// and the like).
#pragma once

#include <string>
#include <vector>

#include "core/build_config.h"

namespace zindle {

struct CommandLine {
  enum class Ask { run, version, help, error };
  Ask ask = Ask::run;
  std::string error;  // with Ask::error: what is wrong, naming the argument
};

// args excludes the program name. Any argument other than --version, --help or -h is an error,
// whatever else is given; otherwise --help wins over --version.
CommandLine parse_command_line(const std::vector<std::string>& args);

// "Zindle <version>" and the service's base URL this build talks to, one per line.
std::string version_text(const BuildConfig& config);
std::string help_text(const BuildConfig& config);

// The exit status for arguments the program does not take.
inline constexpr int USAGE_ERROR = 2;

}  // namespace zindle
