// A real HTTP server on a free loopback port for the length of one test.
#pragma once

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>

namespace zindle::testing {

struct LoopbackServer {
  httplib::Server server;
  std::string host;
  int port = 0;
  std::thread thread;

  // `routes` adds the handlers before the server starts. Any address of 127.0.0.0/8 will do.
  explicit LoopbackServer(const std::function<void(httplib::Server&)>& routes,
                          std::string address = "127.0.0.1")
      : host(std::move(address)) {
    routes(server);
    port = server.bind_to_any_port(host);
    thread = std::thread([this] { server.listen_after_bind(); });
    // stop() does nothing to a server that is not running yet, which would leave the thread
    // waiting for connections for ever.
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackServer() {
    server.stop();
    thread.join();
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::string origin() const { return "http://" + host + ":" + std::to_string(port); }
};

// A loopback port that nothing listens on: bound for a moment, then closed without listening.
inline int unused_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
    port = ntohs(addr.sin_port);
  }
  ::close(fd);
  return port;
}

}  // namespace zindle::testing
