// State shared by the three sites of one stand-in process, and the helpers
// their handlers have in common.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "event_log.h"
#include "standin.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace standin {

// Log-in sessions of one site: random tokens kept in the cookie "js_session".
class Sessions {
public:
    std::string create(const std::string &user);
    std::optional<std::string> user_of(const std::string &token) const;
    void drop(const std::string &token);
    // Every session ends, as when the site expires them; browsers keep sending the old cookies.
    void clear();

private:
    mutable std::mutex mu_;
    std::map<std::string, std::string> users_;
};

// A status (and body) that a test forces on one endpoint.
struct Forced {
    int status = 0;
    std::string body;
    std::string content_type = "application/json";
};

// Test aid: failure modes and sizes that tests select through
// POST /__standin/mode, since the client itself never sends such switches.
class Modes {
public:
    static constexpr int DEFAULT_TALKS = 9;

    // Applies a partial update; returns an error text for a bad body.
    std::optional<std::string> apply(const nlohmann::json &update);
    std::optional<Forced> forced(const std::string &endpoint) const;
    int talk_count() const;
    nlohmann::json describe() const;
    void clear();

private:
    mutable std::mutex mu_;
    std::map<std::string, Forced> forced_;
    int talks_ = DEFAULT_TALKS;
};

// Test aid: hook requests that a test asks a page to send. Pages poll for the
// commands addressed to their own path and send them through their bridge, so
// a hook leaves the page exactly as the site's own scripts would send it.
class Commands {
public:
    // A command is {fields} (a hook to the page's own address) or {src} (any address).
    void push(const std::string &host, const std::string &page, nlohmann::json command);
    // The oldest command for that page on that host, or nothing.
    std::optional<nlohmann::json> pop(const std::string &host, const std::string &page);
    void clear();

private:
    std::mutex mu_;
    std::map<std::pair<std::string, std::string>, std::vector<nlohmann::json>> queues_;
};

struct Shared {
    Hosts hosts;
    int port = 0;
    EventLog log;
    Modes modes;
    Commands commands;
    Sessions service_sessions;
    Sessions career_sessions;

    std::mutex imports_mu;
    std::map<std::string, std::string> import_hash;  // school -> last records' digest

    std::string origin(const std::string &host) const;
};

// Helpers shared by the handlers.
std::string cookie_value(const httplib::Request &req, const std::string &name);
// Every value of that cookie in the request, in order.
std::vector<std::string> cookie_values(const httplib::Request &req, const std::string &name);
// The request's parameters as one object; of repeated names the last value wins.
nlohmann::json params_object(const httplib::Request &req);
// The token of the request's "js_session" cookie, empty without one.
std::string session_token(const httplib::Request &req);
// Every "js_session" value the request carries: a client may send several sites' sessions.
std::vector<std::string> session_tokens(const httplib::Request &req);
std::string session_cookie(const std::string &token);
std::string expired_session_cookie();
void reply_json(httplib::Response &res, int status, const nlohmann::json &body);
void reply_forced(httplib::Response &res, const Forced &forced);
void reply_html(httplib::Response &res, const std::string &html);
std::string html_escape(const std::string &text);
// At most `max_bytes` of `text`, never cutting a UTF-8 sequence.
std::string utf8_prefix(const std::string &text, size_t max_bytes);
std::string dump_json(const nlohmann::json &value);
std::optional<nlohmann::json> parse_json(const std::string &body);

// The employer site's job openings, also linked from the service's main page.
struct Job {
    int n;
    const char *title;
    const char *company;
    const char *city;
};
const std::vector<Job> &employer_jobs();
std::string job_page_title(const Job &job);

// The service's attachment manager: its card and its script (after the main page's own).
std::string attach_manager_card();
extern const char *const ATTACH_MANAGER_JS;

// Route tables, one per concern.
void add_test_aids(httplib::Server &srv, Shared &shared, const std::string &host);
void add_service_pages(httplib::Server &srv, Shared &shared);
void add_service_api(httplib::Server &srv, Shared &shared);
void add_employer_site(httplib::Server &srv, Shared &shared);
// Attack pages on the employer host, and a page of the service's with a third party's frame.
void add_hostile_pages(httplib::Server &srv, Shared &shared);
void add_ad_host_page(httplib::Server &srv, Shared &shared);
void add_employer_attach_form(httplib::Server &srv, Shared &shared);
void add_career_site(httplib::Server &srv, Shared &shared);

}  // namespace standin
