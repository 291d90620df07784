/*
 * Performs one blocking HTTP exchange through libcurl's easy interface. http_send creates a fresh
 * handle for each call and builds a curl list from the request's headers. It sets the method,
 * body, time-out and redirect options, and collects the answer through on_data, which stops the
 * transfer at the size limit. unique_ptrs free the handle and the list on every return path.
 */
#include "common/http.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace zindle {
namespace {

// Older libcurl builds set up their global state without locking; doing it once here keeps
// concurrent first calls from different threads safe everywhere.
void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// on_data gets this as its user pointer. overflow lets http_send tell a size-limit stop from a
// network error, since both end as a failed perform.
struct Sink {
  std::string* body;
  size_t limit;
  bool overflow = false;
};

size_t on_data(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  size_t n = size * count;
  // With a 32 MiB limit, 10 bytes short of it already held and a 16-byte chunk arriving, the sum
  // passes the limit and none of that chunk is kept.
  if (sink->body->size() + n > sink->limit) {
    sink->overflow = true;
    return 0;  // makes libcurl stop with a write error
  }
  sink->body->append(data, n);
  return n;
}

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace

HttpResponse http_send(const HttpRequest& request) {
  init_curl_once();
  HttpResponse out;
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) {
    out.error = "cannot start an HTTP request";
    return out;
  }
  CURL* c = curl.get();
  char error_text[CURL_ERROR_SIZE] = {};
  Sink sink{&out.body, request.max_response_bytes};

  curl_slist* raw_headers = nullptr;
  for (const auto& [name, value] : request.headers) {
    std::string line = name;
    line.append(": ").append(value);
    raw_headers = curl_slist_append(raw_headers, line.c_str());
  }
  // libcurl would otherwise wait for a "100 Continue" before sending a larger body.
  raw_headers = curl_slist_append(raw_headers, "Expect:");
  std::unique_ptr<curl_slist, SlistDeleter> headers(raw_headers);

  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // worker threads: no SIGALRM for DNS time-outs
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_data);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  if (request.method == "POST" || request.method == "PUT" || !request.body.empty()) {
    // The size is given explicitly, so bytes after an embedded zero byte are still sent. libcurl
    // reads request.body during perform, not when the option is set.
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.c_str());
  }
  if (request.follow_redirects) {
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  }
  if (request.method != "GET" && request.method != "POST") {
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }

  CURLcode code = curl_easy_perform(c);
  if (code != CURLE_OK) {
    // A partial body from a transfer that was cut off is dropped, so callers see no data when ok
    // is false.
    out.body.clear();
    if (sink.overflow) {
      out.error = "response body too large";
    } else {
      // The error buffer holds libcurl's more specific message when it wrote one. Otherwise the
      // generic text for the code is used.
      out.error = error_text[0] ? std::string(error_text) : curl_easy_strerror(code);
    }
    return out;
  }
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &out.status);
  out.ok = true;
  return out;
}

}  // namespace zindle
