/*
 * Tests http_send against real loopback servers. Each test lists cases, sends one request per case
 * and compares the status and body, or the error text. The echo handler answers with the method, a
 * few request headers and the body, so each case sees exactly what arrived at the server.
 */
#include "common/http.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "loopback_server.h"

namespace zindle {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackServer;

// Echoes what arrived: method, the headers a caller sets, and the body.
void echo(const httplib::Request& req, httplib::Response& res) {
  // The "status" query parameter picks the answer's status, so a single route can answer 200, 503
  // or 404.
  res.status = req.has_param("status") ? std::stoi(req.get_param_value("status")) : 200;
  // The fields are joined by spaces and the body follows "|". An empty Expect header leaves a
  // space before "|", as in "abc |".
  res.set_content(req.method + " " + req.get_header_value("Content-Type") + " " +
                      req.get_header_value("X-Trace") + " " + req.get_header_value("Expect") + "|" +
                      req.body,
                  "text/plain");
}

TEST(HttpTest, SendsMethodHeadersAndBodyAndReadsAnyStatus) {
  LoopbackServer site([](httplib::Server& s) {
    s.Post("/echo", echo);
    s.Put("/echo", echo);
    s.Get("/echo", echo);
  });
  // Large enough that libcurl would otherwise ask for "100 Continue" first.
  const std::string big(4000, 'x');
  struct Case {
    std::string method, query, body;
    long status;
    std::string seen;
  };
  // Every case expects an empty Expect header, so for the 4000-byte body "abc |" shows that no
  // "100-continue" was sent. Error statuses such as 503 and 404 still come back with ok set and
  // their body.
  const Case cases[] = {
      {"POST", "", R"({"a":1})", 200, R"(POST application/json abc |{"a":1})"},
      {"POST", "?status=503", big, 503, "POST application/json abc |" + big},
      {"PUT", "", "", 200, "PUT application/json abc |"},
      {"GET", "?status=404", "", 404, "GET application/json abc |"},
  };
  for (const auto& c : cases) {
    HttpRequest request;
    request.method = c.method;
    request.url = site.origin() + "/echo" + c.query;
    request.headers = {{"Content-Type", "application/json"}, {"X-Trace", "abc"}};
    request.body = c.body;
    HttpResponse response = http_send(request);
    // ok means an answer arrived at all. It does not depend on the status.
    ASSERT_TRUE(response.ok) << c.method << ": " << response.error;
    EXPECT_EQ(response.status, c.status) << c.method;
    EXPECT_EQ(response.body, c.seen) << c.method;
  }
}

TEST(HttpTest, FollowsRedirectsOnlyWhenAskedAndKeepsCredentialsAtTheirOrigin) {
  auto credentials = [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(req.method + " cookie=" + req.get_header_value("Cookie") +
                        " auth=" + req.get_header_value("Authorization"),
                    "text/plain");
  };
  LoopbackServer other([&](httplib::Server& s) { s.Get("/land", credentials); }, "127.0.0.2");
  LoopbackServer site([&](httplib::Server& s) {
    s.Get("/land", credentials);
    s.Post("/here", [](const httplib::Request&, httplib::Response& res) {
      // A 303 answer to a POST: once followed, it becomes a GET to the same origin, as the "GET"
      // body in the expected case shows.
      res.set_redirect("/land", 303);
    });
    s.Post("/away", [&](const httplib::Request&, httplib::Response& res) {
      res.set_redirect(other.origin() + "/land", 302);
    });
  });
  struct Case {
    const char* path;
    bool follow;
    long status;
    std::string body;
  };
  // Without follow_redirects the 303 itself is returned. When it is followed to the same origin,
  // Cookie and Authorization are still sent. When a 302 is followed to the other origin, both are
  // dropped and the POST becomes a GET.
  const Case cases[] = {
      {"/here", false, 303, ""},  // cpp-httplib's redirect carries no body
      {"/here", true, 200, "GET cookie=js_session=s auth=Bearer t"},
      {"/away", true, 200, "GET cookie= auth="},
  };
  for (const auto& c : cases) {
    HttpRequest request;
    request.method = "POST";
    request.url = site.origin() + c.path;
    request.headers = {{"Cookie", "js_session=s"}, {"Authorization", "Bearer t"}};
    request.body = "{}";
    request.follow_redirects = c.follow;
    HttpResponse response = http_send(request);
    ASSERT_TRUE(response.ok) << c.path << ": " << response.error;
    EXPECT_EQ(response.status, c.status) << c.path;
    EXPECT_EQ(response.body, c.body) << c.path;
  }
}

TEST(HttpTest, ReportsWhyNoAnswerArrived) {
  LoopbackServer site([](httplib::Server& s) {
    s.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      // The handler sleeps past the 300 ms timeout of its case.
      std::this_thread::sleep_for(1500ms);
      res.set_content("late", "text/plain");
    });
    s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(5000, 'b'), "text/plain");
    });
  });
  struct Case {
    std::string url;
    std::chrono::milliseconds timeout;
    size_t limit;
    std::string error_part;
  };
  // Each case fails in a different way: a timeout, a 5000-byte body over a 4096-byte limit, a
  // refused connection to a port nothing listens on, and a non-HTTP scheme.
  const Case cases[] = {
      {site.origin() + "/slow", 300ms, 1 << 20, "timed out"},
      {site.origin() + "/big", 5000ms, 4096, "response body too large"},
      {"http://127.0.0.1:" + std::to_string(testing::unused_port()) + "/", 5000ms, 1 << 20,
       "connect"},
      {"file:///etc/passwd", 5000ms, 1 << 20, "not supported"},
  };
  for (const auto& c : cases) {
    HttpRequest request;
    request.url = c.url;
    request.timeout = c.timeout;
    request.max_response_bytes = c.limit;
    auto started = std::chrono::steady_clock::now();
    HttpResponse response = http_send(request);
    EXPECT_FALSE(response.ok) << c.url;
    EXPECT_NE(response.error.find(c.error_part), std::string::npos)
        << c.url << ": " << response.error;
    // A failed request returns no body, not even the part of /big that may have arrived before the
    // limit.
    EXPECT_TRUE(response.body.empty()) << c.url;
    // Each failure must return within 1400 ms, which is well before the slow handler's 1500 ms
    // answer, so the timeout has to cut the wait short.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1400ms) << c.url;
  }
}

}  // namespace
}  // namespace zindle
