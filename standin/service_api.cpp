// The service's server endpoints that the client calls: the fill plan and
// step (from the native side, with the session cookie) and the talk import
// (from the main page, same-origin).
#include <functional>

#include <httplib.h>

#include "planner.h"
#include "shared.h"

namespace standin {

namespace {

using nlohmann::json;

constexpr const char *MODEL = "standin-rules";

bool is_array_member(const json &obj, const char *key) {
    return obj.contains(key) && obj[key].is_array();
}

bool is_object_member(const json &obj, const char *key) {
    return obj.contains(key) && obj[key].is_object();
}

// Rough token counts, about four bytes a token, so usage is plausible and
// deterministic.
json usage_for(const std::string &in, const json &out) {
    return {{"in", in.size() / 4}, {"hit", 0}, {"out", dump_json(out).size() / 4}};
}

// Common gate of the endpoints: a forced status, then the log-in, then JSON.
// Returns the parsed body, or nothing when the response is already written.
std::optional<json> admit(Shared &shared, const std::string &endpoint, const httplib::Request &req,
                          httplib::Response &res) {
    if (auto forced = shared.modes.forced(endpoint)) {
        reply_forced(res, *forced);
        return std::nullopt;
    }
    if (!shared.service_sessions.user_of(session_token(req))) {
        reply_json(res, 401, {{"error", "请先登录"}});
        return std::nullopt;
    }
    auto body = parse_json(req.body);
    if (!body || !body->is_object()) {
        reply_json(res, 400, {{"error", "请求体不是 JSON 对象"}});
        return std::nullopt;
    }
    return body;
}

void log_call(Shared &shared, const std::string &kind, const httplib::Response &res, json extra = json::object()) {
    extra["status"] = res.status;
    shared.log.append(shared.hosts.service, kind, std::move(extra));
}

// What the client sent, for tests that check what left the machine: the parsed body, or the
// raw text when it is not JSON.
json received(const httplib::Request &req) {
    auto body = parse_json(req.body);
    return body ? *body : json(req.body);
}

std::string records_digest(const json &records) {
    return std::to_string(std::hash<std::string>{}(dump_json(records)));
}

}  // namespace

void add_service_api(httplib::Server &srv, Shared &shared) {
    srv.Post("/api/v1/fill/plan", [&shared](const httplib::Request &req, httplib::Response &res) {
        auto body = admit(shared, "plan", req, res);
        if (body) {
            const json &b = *body;
            if (!is_object_member(b, "outline") || !is_array_member(b["outline"], "fields") ||
                !is_object_member(b, "schema")) {
                reply_json(res, 400, {{"error", "需要 outline.fields 和 schema"}});
            } else {
                const json plan = make_plan(b["outline"], b["schema"]);
                reply_json(res, 200, {{"plan", plan}, {"model", MODEL}, {"usage", usage_for(req.body, plan)}});
            }
        }
        log_call(shared, "fill-plan", res,
                 {{"repair", body && body->contains("repair")}, {"body", received(req)}});
    });

    srv.Post("/api/v1/fill/step", [&shared](const httplib::Request &req, httplib::Response &res) {
        auto body = admit(shared, "step", req, res);
        if (body) {
            const json &b = *body;
            if (!is_object_member(b, "field") || !is_object_member(b, "goal") || !is_object_member(b, "obs") ||
                !is_array_member(b, "history")) {
                reply_json(res, 400, {{"error", "需要 field、goal、obs 和 history"}});
            } else {
                const json action = make_step(b);
                reply_json(res, 200, {{"action", action}, {"model", MODEL}, {"usage", usage_for(req.body, action)}});
            }
        }
        log_call(shared, "fill-step", res, {{"body", received(req)}});
    });

    srv.Post("/api/v1/talks/import", [&shared](const httplib::Request &req, httplib::Response &res) {
        auto body = admit(shared, "import", req, res);
        json extra = json::object();
        if (body) {
            const json &b = *body;
            if (!b.contains("school") || !b["school"].is_string() || b["school"].get<std::string>().empty() ||
                !is_array_member(b, "raw_records")) {
                reply_json(res, 400, {{"error", "需要 school 和 raw_records"}});
            } else {
                const auto school = b["school"].get<std::string>();
                const auto digest = records_digest(b["raw_records"]);
                bool unchanged = false;
                {
                    std::lock_guard lock(shared.imports_mu);
                    auto [it, inserted] = shared.import_hash.try_emplace(school, digest);
                    unchanged = !inserted && it->second == digest;
                    it->second = digest;
                }
                const auto n = b["raw_records"].size();
                if (unchanged) reply_json(res, 200, {{"unchanged", true}});
                else reply_json(res, 200, {{"ok", true}, {"imported", n}});
                extra = {{"school", school}, {"records", n}, {"unchanged", unchanged}};
            }
        }
        log_call(shared, "talks-import", res, extra);
    });
}

}  // namespace standin
