// zindle_standin [--host-service H] [--host-employer H] [--host-careers H] [--port P]
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "standin.h"

namespace {

// All three host names are served on this one port.
constexpr int DEFAULT_PORT = 18480;

// Writes the reason and the usage line to stderr and returns exit status 2. For --help, main
// ignores that status and returns 0.
int usage(const char *why) {
    std::cerr << "zindle_standin: " << why << "\n"
              << "usage: zindle_standin [--host-service 127.0.0.1] [--host-employer 127.0.0.2]"
                 " [--host-careers 127.0.0.3] [--port 18480]\n";
    return 2;
}

// Allowing at most five digits keeps stoi from throwing. Signs and spaces are rejected, 0 is
// accepted, and 99999 fails the range check.
bool parse_port(const std::string &text, int &port) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    port = std::stoi(text);
    return port <= 65535;
}

}  // namespace

int main(int argc, char **argv) {
    standin::Hosts hosts;
    int port = DEFAULT_PORT;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage("the stand-in service, employer and career-centre sites on loopback");
            return 0;
        }
        // Every option takes a value, so a trailing option without one is an error, even an
        // unknown one.
        if (i + 1 >= argc) return usage(("missing value for " + arg).c_str());
        const std::string value = argv[++i];
        if (arg == "--host-service") hosts.service = value;
        else if (arg == "--host-employer") hosts.employer = value;
        else if (arg == "--host-careers") hosts.careers = value;
        else if (arg == "--port") {
            if (!parse_port(value, port)) return usage(("bad port " + value).c_str());
        } else {
            return usage(("unknown option " + arg).c_str());
        }
    }

    // Block the stop signals before any server thread exists, so only the
    // sigwait below receives them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    standin::Standin server;
    if (!server.start(hosts, port)) {
        std::cerr << "zindle_standin: " << server.error() << "\n";
        return 1;
    }
    // The ready line goes to stdout and is flushed by endl, so a parent process watching stdout
    // knows the servers are up. The addresses go to stderr.
    std::cout << "standin ready" << std::endl;
    std::cerr << "zindle_standin: service http://" << hosts.service << ":" << server.port() << "/, employer http://"
              << hosts.employer << ":" << server.port() << "/, careers http://" << hosts.careers << ":"
              << server.port() << "/\n";

    int sig = 0;
    // Blocks until SIGINT or SIGTERM arrives, then stops the servers before exiting.
    sigwait(&stop_signals, &sig);
    server.stop();
    return 0;
}
