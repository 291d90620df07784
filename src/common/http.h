// One HTTP exchange over libcurl, for the program's calls to outside servers. Blocking: call it
// from a worker thread, never from the main thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace zindle {

struct HttpRequest {
  std::string method = "GET";
  std::string url;                                           // http or https only
  std::vector<std::pair<std::string, std::string>> headers;  // sent as given, in this order
  std::string body;  // sent when not empty, or always for POST and PUT
  // For the whole exchange, connection included.
  std::chrono::milliseconds timeout{30000};
  // A longer answer is cut off and reported as a failure rather than held in memory.
  size_t max_response_bytes = size_t{32} << 20;
  // Follow up to ten redirects to http or https addresses; the answer is then the last one. A
  // Cookie or Authorization header given here goes only to the request's own origin.
  bool follow_redirects = false;
};

struct HttpResponse {
  // False when no complete answer arrived (no connection, time-out, TLS failure, answer too
  // large); `error` then says why. Any HTTP status counts as an answer.
  bool ok = false;
  long status = 0;
  std::string body;
  std::string error;
};

// Sends the request and waits for the whole answer.
HttpResponse http_send(const HttpRequest& request);

}  // namespace zindle
