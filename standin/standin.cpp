// Server set-up: one httplib::Server per site, each on its own loopback host
// name and the same port, serving from its own thread.
#include "standin.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <chrono>
#include <set>

#include <httplib.h>

#include "shared.h"

namespace standin {

namespace {

// An idle keep-alive connection holds a worker until this runs out, and stop()
// waits for the workers; keep it short.
constexpr time_t KEEP_ALIVE_S = 1;
constexpr int FREE_PORT_ATTEMPTS = 10;
// Every open stand-in page polls for commands over its own keep-alive
// connection, each holding a worker; the library's default of 8 is too few
// for a main page and a handful of tabs on one host.
constexpr size_t WORKERS = 32;
// Well above the client's largest request (a 1.5 MiB plan payload).
constexpr size_t MAX_BODY = 8 * 1024 * 1024;

// A bound server owns a socket that only listen_after_bind() and stop() close.
void release_bound(httplib::Server &srv) {
    std::thread t([&srv] { srv.listen_after_bind(); });
    while (!srv.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    srv.stop();
    t.join();
}

std::unique_ptr<httplib::Server> make_server(Shared &shared, const std::string &host,
                                             void (*add_site)(httplib::Server &, Shared &)) {
    auto srv = std::make_unique<httplib::Server>();
    srv->set_keep_alive_timeout(KEEP_ALIVE_S);
    srv->new_task_queue = [] { return new httplib::ThreadPool(WORKERS); };
    srv->set_payload_max_length(MAX_BODY);
    // The library's default adds SO_REUSEPORT, which lets a second stand-in
    // bind the same address and silently take half the requests.
    srv->set_socket_options([](int sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    srv->set_exception_handler([](const httplib::Request &, httplib::Response &res, std::exception_ptr ep) {
        std::string what = "unknown";
        try {
            std::rethrow_exception(ep);
        } catch (const std::exception &e) {
            what = e.what();
        } catch (...) {
        }
        reply_json(res, 500, {{"error", "standin: " + what}});
    });
    add_test_aids(*srv, shared, host);
    add_site(*srv, shared);
    return srv;
}

}  // namespace

bool is_loopback_host(const std::string &host) {
    if (host == "localhost") return true;
    in_addr addr{};
    if (inet_pton(AF_INET, host.c_str(), &addr) != 1) return false;
    return (ntohl(addr.s_addr) >> 24) == 127;
}

Standin::Standin() = default;

Standin::~Standin() { stop(); }

bool Standin::bind_all(const Hosts &hosts, int port) {
    shared_ = std::make_unique<Shared>();
    shared_->hosts = hosts;
    const std::pair<std::string, void (*)(httplib::Server &, Shared &)> sites[] = {
        {hosts.service, [](httplib::Server &s, Shared &sh) {
             add_service_pages(s, sh);
             add_service_api(s, sh);
             add_ad_host_page(s, sh);
         }},
        {hosts.employer, [](httplib::Server &s, Shared &sh) {
             add_employer_site(s, sh);
             add_hostile_pages(s, sh);
         }},
        {hosts.careers, add_career_site},
    };
    int bound_port = port;
    for (const auto &[host, add_site] : sites) {
        auto srv = make_server(*shared_, host, add_site);
        bool ok;
        if (bound_port == 0) {
            bound_port = srv->bind_to_any_port(host);
            ok = bound_port > 0;
        } else {
            ok = srv->bind_to_port(host, bound_port);
        }
        if (!ok) {
            error_ = "cannot bind " + host + ":" + std::to_string(bound_port);
            for (auto &s : servers_) release_bound(*s);
            servers_.clear();
            shared_.reset();
            return false;
        }
        servers_.push_back(std::move(srv));
    }
    port_ = bound_port;
    shared_->port = bound_port;
    return true;
}

bool Standin::start(const Hosts &hosts, int port) {
    stop();
    error_.clear();
    for (const auto *h : {&hosts.service, &hosts.employer, &hosts.careers}) {
        if (!is_loopback_host(*h)) {
            error_ = "not a loopback address: " + *h;
            return false;
        }
    }
    // The client tells the sites apart by host name, so they must differ.
    if (std::set<std::string>{hosts.service, hosts.employer, hosts.careers}.size() != 3) {
        error_ = "the three hosts must differ";
        return false;
    }
    if (port < 0 || port > 65535) {
        error_ = "bad port " + std::to_string(port);
        return false;
    }
    // With port 0 the first free port may be taken on another host; try again.
    bool bound = false;
    for (int attempt = 0; attempt < (port == 0 ? FREE_PORT_ATTEMPTS : 1) && !bound; ++attempt) {
        bound = bind_all(hosts, port);
    }
    if (!bound) return false;
    for (auto &srv : servers_) {
        threads_.emplace_back([s = srv.get()] { s->listen_after_bind(); });
    }
    // listen_after_bind() sets the running flag; stop() before that would be lost.
    for (auto &srv : servers_) {
        while (!srv->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void Standin::stop() {
    for (auto &srv : servers_) srv->stop();
    for (auto &t : threads_) t.join();
    threads_.clear();
    servers_.clear();
    shared_.reset();
    port_ = 0;
}

}  // namespace standin
