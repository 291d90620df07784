/*
 * Holds the state that the three sites share and the helpers their handlers have in common.
 * Sessions, Modes and Commands each guard their own map with their own mutex, so handlers on any
 * server thread may call them at the same time. Modes::apply checks a whole update before it takes
 * its lock. The free helpers read Cookie headers and build the session cookie's Set-Cookie values.
 * They also write JSON, HTML or forced replies into an httplib response, and JSON goes out through
 * dump_json.
 */
#include "shared.h"

#include <random>

#include <httplib.h>

namespace standin {

namespace {

const std::string SESSION_COOKIE = "js_session";
// Modes::apply accepts these keys besides talks. Because std::set iterates in sorted order,
// describe lists them in the same order every time.
const std::set<std::string> FORCEABLE = {"plan", "step", "import", "careers"};
// Upper bound for talks in apply. The bound is checked on the long long value before it is
// narrowed to int.
constexpr int MAX_TALKS = 20000;

// Builds 32 lowercase hex characters from two 64-bit draws, each written as 16 nibbles starting
// from the least significant. The generator is seeded once and shared by every caller, so the
// mutex serialises the draws.
std::string random_token() {
    static std::mutex mu;
    static std::mt19937_64 gen{std::random_device{}()};
    std::lock_guard lock(mu);
    static const char HEX[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 2; ++i) {
        auto v = gen();
        // Low nibble first: a draw ending in hex a5 starts its half of the token with '5', then
        // 'a'.
        for (int j = 0; j < 16; ++j, v >>= 4) out += HEX[v & 15];
    }
    return out;
}

// Accepts a bare integer status, or an object with an integer status and an optional string body
// and type. A missing body stays empty and a missing type keeps the Forced default. For example,
// 404 gives {404, "", "application/json"}, while {"status":500,"body":1} and 99 give nothing.
std::optional<Forced> forced_from(const nlohmann::json &v) {
    Forced f;
    if (v.is_number_integer()) {
        f.status = v.get<int>();
    } else if (v.is_object() && v.contains("status") && v["status"].is_number_integer()) {
        f.status = v["status"].get<int>();
        if (v.contains("body")) {
            if (!v["body"].is_string()) return std::nullopt;
            f.body = v["body"].get<std::string>();
        }
        if (v.contains("type")) {
            if (!v["type"].is_string()) return std::nullopt;
            f.content_type = v["type"].get<std::string>();
        }
    } else {
        return std::nullopt;
    }
    if (f.status < 100 || f.status > 599) return std::nullopt;
    return f;
}

}  // namespace

// Each call makes a fresh token, so earlier sessions of the same user stay valid alongside the new
// one.
std::string Sessions::create(const std::string &user) {
    auto token = random_token();
    std::lock_guard lock(mu_);
    users_[token] = user;
    return token;
}

// An empty or unknown token, or one removed by drop or clear, gives nothing.
std::optional<std::string> Sessions::user_of(const std::string &token) const {
    std::lock_guard lock(mu_);
    auto it = users_.find(token);
    if (it == users_.end()) return std::nullopt;
    return it->second;
}

void Sessions::drop(const std::string &token) {
    std::lock_guard lock(mu_);
    users_.erase(token);
}

void Sessions::clear() {
    std::lock_guard lock(mu_);
    users_.clear();
}

// The loop stages every key in locals and returns the first error text it meets. Only after that
// is the lock taken and the staged changes applied. For example, {"step":null,"plan":500} stages
// removing step and forcing 500 on plan.
std::optional<std::string> Modes::apply(const nlohmann::json &update) {
    if (!update.is_object()) return "body must be a JSON object";
    // Check everything first so a bad update changes nothing.
    std::map<std::string, std::optional<Forced>> forced;
    // Set for an integer value; reset_talks is set instead for an explicit null, which restores
    // DEFAULT_TALKS.
    std::optional<int> talks;
    bool reset_talks = false;
    for (const auto &[key, v] : update.items()) {
        if (key == "talks") {
            if (v.is_null()) {
                reset_talks = true;
            } else if (v.is_number_integer() && v.get<long long>() >= 0 && v.get<long long>() <= MAX_TALKS) {
                // The range was checked on the long long value, so this get<int> cannot truncate.
                // A value such as 2^40 fails the check instead.
                talks = v.get<int>();
            } else {
                return "talks must be null or an integer from 0 to " + std::to_string(MAX_TALKS);
            }
        } else if (FORCEABLE.count(key)) {
            if (v.is_null()) {
                // Null stages a removal, which differs from an absent key: an absent key leaves
                // that endpoint as it is.
                forced[key] = std::nullopt;
            } else if (auto f = forced_from(v)) {
                forced[key] = *f;
            } else {
                return key + " must be null, a status or {status, body, type}";
            }
        } else {
            // Any other key fails the whole update, e.g. {"bogus":1}.
            return "unknown mode " + key;
        }
    }
    std::lock_guard lock(mu_);
    for (auto &[key, f] : forced) {
        if (f) forced_[key] = *f;
        else forced_.erase(key);
    }
    if (talks) talks_ = *talks;
    // A JSON object holds each key once, so at most one of talks and reset_talks is set.
    if (reset_talks) talks_ = DEFAULT_TALKS;
    return std::nullopt;
}

std::optional<Forced> Modes::forced(const std::string &endpoint) const {
    std::lock_guard lock(mu_);
    auto it = forced_.find(endpoint);
    if (it == forced_.end()) return std::nullopt;
    return it->second;
}

int Modes::talk_count() const {
    std::lock_guard lock(mu_);
    return talks_;
}

// The output always has five keys: talks, plus each forceable endpoint as null or as its status,
// body and type.
nlohmann::json Modes::describe() const {
    std::lock_guard lock(mu_);
    nlohmann::json out = {{"talks", talks_}};
    for (const auto &key : FORCEABLE) {
        auto it = forced_.find(key);
        out[key] = it == forced_.end() ? nlohmann::json(nullptr)
                                       : nlohmann::json{{"status", it->second.status},
                                                        {"body", it->second.body},
                                                        {"type", it->second.content_type}};
    }
    return out;
}

void Modes::clear() {
    std::lock_guard lock(mu_);
    forced_.clear();
    talks_ = DEFAULT_TALKS;
}

// The queue for a (host, page) pair is created on its first push.
void Commands::push(const std::string &host, const std::string &page, nlohmann::json command) {
    std::lock_guard lock(mu_);
    queues_[{host, page}].push_back(std::move(command));
}

// Commands come out first in, first out. A queue that has been emptied stays in the map and just
// reports nothing.
std::optional<nlohmann::json> Commands::pop(const std::string &host, const std::string &page) {
    std::lock_guard lock(mu_);
    auto it = queues_.find({host, page});
    if (it == queues_.end() || it->second.empty()) return std::nullopt;
    auto command = std::move(it->second.front());
    it->second.erase(it->second.begin());
    return command;
}

void Commands::clear() {
    std::lock_guard lock(mu_);
    queues_.clear();
}

std::string Shared::origin(const std::string &host) const {
    return "http://" + host + ":" + std::to_string(port);
}

// Splits each Cookie header at semicolons, then strips leading spaces from each pair and trailing
// spaces from its value. Pairs without '=' and names that differ in any character are skipped. For
// example, "a=1; js_session=x ; js_session=y" with name js_session yields {"x", "y"}.
std::vector<std::string> cookie_values(const httplib::Request &req, const std::string &name) {
    std::vector<std::string> values;
    const auto n = req.get_header_value_count("Cookie");
    for (size_t i = 0; i < n; ++i) {
        const std::string header = req.get_header_value("Cookie", i);
        size_t pos = 0;
        // Using <= visits a trailing empty segment too, and pos = end + 1 past the last segment
        // ends the loop. An empty header yields one empty pair and no match.
        while (pos <= header.size()) {
            size_t end = header.find(';', pos);
            if (end == std::string::npos) end = header.size();
            std::string pair = header.substr(pos, end - pos);
            const auto first = pair.find_first_not_of(' ');
            pair = first == std::string::npos ? "" : pair.substr(first);
            const auto eq = pair.find('=');
            if (eq != std::string::npos && pair.substr(0, eq) == name) {
                auto value = pair.substr(eq + 1);
                while (!value.empty() && value.back() == ' ') value.pop_back();
                values.push_back(std::move(value));
            }
            pos = end + 1;
        }
    }
    return values;
}

std::string cookie_value(const httplib::Request &req, const std::string &name) {
    // Several Cookie headers are possible; the first match wins, as in browsers.
    auto values = cookie_values(req, name);
    // An absent cookie and an empty value both give "", so callers cannot tell them apart.
    return values.empty() ? "" : values.front();
}

nlohmann::json params_object(const httplib::Request &req) {
    nlohmann::json fields = nlohmann::json::object();
    for (const auto &[name, value] : req.params) fields[name] = value;
    return fields;
}

std::string session_token(const httplib::Request &req) { return cookie_value(req, SESSION_COOKIE); }

std::vector<std::string> session_tokens(const httplib::Request &req) { return cookie_values(req, SESSION_COOKIE); }

std::string session_cookie(const std::string &token) {
    return SESSION_COOKIE + "=" + token + "; Path=/; HttpOnly; SameSite=Lax";
}

// Max-Age=0 tells the browser to delete the cookie. The same name and Path as in session_cookie
// are needed for the browser to match the cookie it holds.
std::string expired_session_cookie() {
    return SESSION_COOKIE + "=; Path=/; HttpOnly; SameSite=Lax; Max-Age=0";
}

void reply_json(httplib::Response &res, int status, const nlohmann::json &body) {
    res.status = status;
    res.set_content(dump_json(body), "application/json; charset=utf-8");
}

// A forced bare status has an empty body, sent with the default application/json type.
void reply_forced(httplib::Response &res, const Forced &forced) {
    res.status = forced.status;
    res.set_content(forced.body, forced.content_type);
}

void reply_html(httplib::Response &res, const std::string &html) {
    res.status = 200;
    res.set_header("Cache-Control", "no-store");
    res.set_content(html, "text/html; charset=utf-8");
}

// Both quote kinds are escaped, so the result fits in single- or double-quoted attribute values as
// well as in text. For example, "a<b>" becomes "a&lt;b&gt;", and bytes above 0x7F pass through
// unchanged.
std::string html_escape(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// Steps back from max_bytes over UTF-8 continuation bytes (10xxxxxx) until the cut falls just
// before a lead byte. text[end] is always in range because the text is longer than max_bytes. For
// example, with a three-byte character at bytes 4 to 6 and max_bytes 5, text[5] is a continuation
// byte and text[4] is the lead, so 4 bytes are kept.
std::string utf8_prefix(const std::string &text, size_t max_bytes) {
    if (text.size() <= max_bytes) return text;
    size_t end = max_bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

std::string dump_json(const nlohmann::json &value) {
    // Query strings can decode to invalid UTF-8; never let that throw.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Parsing with exceptions off marks bad input as discarded, so "not json" or a truncated body
// gives nothing instead of throwing.
std::optional<nlohmann::json> parse_json(const std::string &body) {
    auto v = nlohmann::json::parse(body, nullptr, false);
    if (v.is_discarded()) return std::nullopt;
    return v;
}

}  // namespace standin
