// The stand-in for the client's outside peers: the service's website and
// server, an employer site and a career-centre site, each its own HTTP server
// on its own loopback host name, all sharing one in-memory state.
#pragma once

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace standin {

struct Shared;

struct Hosts {
    std::string service = "127.0.0.1";
    std::string employer = "127.0.0.2";
    std::string careers = "127.0.0.3";
};

class Standin {
public:
    Standin();
    ~Standin();
    Standin(const Standin &) = delete;
    Standin &operator=(const Standin &) = delete;

    // Binds the three sites to `port` on their hosts (port 0: one free port
    // shared by all three) and starts serving. Returns false, with nothing
    // left running, when a host is not a loopback address or binding fails.
    bool start(const Hosts &hosts, int port);
    // Stops every site and joins its thread; safe to call twice.
    void stop();

    int port() const { return port_; }
    const std::string &error() const { return error_; }

private:
    bool bind_all(const Hosts &hosts, int port);

    std::unique_ptr<Shared> shared_;
    std::vector<std::unique_ptr<httplib::Server>> servers_;
    std::vector<std::thread> threads_;
    int port_ = 0;
    std::string error_;
};

// True for a dotted IPv4 address in 127.0.0.0/8 or "localhost".
bool is_loopback_host(const std::string &host);

}  // namespace standin
