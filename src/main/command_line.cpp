/*
 * Turns the arguments GTK left into one request, and builds the texts printed for --version and
 * --help from the build's configuration. Parsing stops at the first unknown argument, so later
 * arguments are never inspected.
 */
#include "main/command_line.h"

#include "main/identity.h"

namespace zindle {

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine out;
  bool help = false;
  bool version = false;
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      help = true;
    } else if (arg == "--version") {
      version = true;
    } else {
      out.ask = CommandLine::Ask::error;
      out.error = "unknown argument '" + arg + "'";
      return out;
    }
  }
  // Flags are only recorded in the loop, so "--version --help" still asks for help: help is
  // checked first.
  if (help) {
    out.ask = CommandLine::Ask::help;
  } else if (version) {
    out.ask = CommandLine::Ask::version;
  }
  return out;
}

std::string version_text(const BuildConfig& config) {
  return std::string(APP_NAME) + " " + ZINDLE_VERSION + "\nservice: " + config.base_url + "\n";
}

std::string help_text(const BuildConfig& config) {
  return "Usage: zindle_desktop [--version] [--help]\n"
         "Opens the Zindle window on the service's website (" +
         config.base_url +
         "); employer application sites open as tabs inside it, and \"一键填写\" on a form "
         "fills it from the profile kept on this computer. ZINDLE_MAIN_URL, if set, replaces "
         "the start page. GTK's own options, such as --display, are accepted as well.\n";
}

}  // namespace zindle
