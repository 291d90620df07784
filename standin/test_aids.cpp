// Routes that exist only for tests, mounted on every site under /__standin/,
// plus a catch for hook requests that a client let through to the network.
#include <httplib.h>

#include "shared.h"

namespace standin {

// Registers the test routes for one site. Each handler copies host but holds shared by reference,
// so shared must outlive srv and every request it serves.
void add_test_aids(httplib::Server &srv, Shared &shared, const std::string &host) {
    srv.Post("/__standin/event", [&shared, host](const httplib::Request &req, httplib::Response &res) {
        auto body = parse_json(req.body);
        // The body is rejected unless it is an object whose kind is a non-empty string; a missing
        // body, an array, or a kind of "" or 5 all get 400 and nothing is logged.
        if (!body || !body->is_object() || !body->contains("kind") || !(*body)["kind"].is_string() ||
            (*body)["kind"].get<std::string>().empty()) {
            reply_json(res, 400, {{"error", "body must be a JSON object with a non-empty kind"}});
            return;
        }
        const auto kind = (*body)["kind"].get<std::string>();
        // Kind is taken out so the logged data holds only the other fields: {"kind":"tap","x":1}
        // is logged as kind "tap" with data {"x":1}.
        body->erase("kind");
        shared.log.append(host, kind, std::move(*body));
        reply_json(res, 200, {{"ok", true}});
    });

    srv.Get("/__standin/events", [&shared](const httplib::Request &, httplib::Response &res) {
        // The log changes between polls, so the reply is marked not to be stored and each poll
        // sees the current log.
        res.set_header("Cache-Control", "no-store");
        reply_json(res, 200, shared.log.all());
    });

    srv.Post("/__standin/reset", [&shared](const httplib::Request &, httplib::Response &res) {
        // Reset empties the log, the modes, the queued commands and the import hashes; only the
        // hashes are cleared under a lock here, imports_mu.
        shared.log.clear();
        shared.modes.clear();
        shared.commands.clear();
        {
            std::lock_guard lock(shared.imports_mu);
            shared.import_hash.clear();
        }
        reply_json(res, 200, {{"ok", true}});
    });

    // The site on this host forgets every log-in, as when its sessions expire: the client's
    // web views keep the old cookies, and the site no longer accepts them.
    srv.Post("/__standin/expire-sessions", [&shared, host](const httplib::Request &, httplib::Response &res) {
        // Only the service and careers sites keep sessions; any other host gets 400, and no event
        // is logged.
        if (host == shared.hosts.service) shared.service_sessions.clear();
        else if (host == shared.hosts.careers) shared.career_sessions.clear();
        else {
            reply_json(res, 400, {{"error", "this site has no log-in"}});
            return;
        }
        shared.log.append(host, "sessions-expired", nlohmann::json::object());
        reply_json(res, 200, {{"ok", true}});
    });

    srv.Get("/__standin/mode", [&shared](const httplib::Request &, httplib::Response &res) {
        reply_json(res, 200, shared.modes.describe());
    });

    srv.Post("/__standin/mode", [&shared](const httplib::Request &req, httplib::Response &res) {
        auto body = parse_json(req.body);
        if (!body) {
            reply_json(res, 400, {{"error", "body is not JSON"}});
            return;
        }
        // apply returns an error message for a body it refuses, answered as 400; on success the
        // reply is the modes as they now stand.
        if (auto err = shared.modes.apply(*body)) {
            reply_json(res, 400, {{"error", *err}});
            return;
        }
        reply_json(res, 200, shared.modes.describe());
    });

    srv.Post("/__standin/command", [&shared, host](const httplib::Request &req, httplib::Response &res) {
        auto body = parse_json(req.body);
        // rfind('/', 0) == 0 tests whether page starts with a slash, so "jobs" is refused and
        // "/jobs" accepted.
        const bool has_page = body && body->is_object() && body->contains("page") && (*body)["page"].is_string() &&
                              (*body)["page"].get<std::string>().rfind('/', 0) == 0;
        const bool has_fields = has_page && body->contains("fields") && (*body)["fields"].is_object();
        const bool has_src = has_page && body->contains("src") && (*body)["src"].is_string();
        // Exactly one of fields and src is allowed: both, neither, or a missing or bad page all
        // land here, since then both flags are false.
        if (has_fields == has_src) {
            reply_json(res, 400, {{"error", "body must be {page: \"/path\", fields: {...}} or {page, src: \"url\"}"}});
            return;
        }
        if (has_fields) {
            // Every field value must be a string; one non-string refuses the whole command, so
            // nothing is queued.
            for (const auto &[name, value] : (*body)["fields"].items()) {
                if (!value.is_string()) {
                    reply_json(res, 400, {{"error", "field " + name + " must be a string"}});
                    return;
                }
            }
        }
        // Page is left out of the stored command because it is the key the command is queued under
        // with host.
        nlohmann::json command = has_fields ? nlohmann::json{{"fields", (*body)["fields"]}}
                                             : nlohmann::json{{"src", (*body)["src"]}};
        shared.commands.push(host, (*body)["page"].get<std::string>(), std::move(command));
        reply_json(res, 200, {{"ok", true}});
    });

    srv.Get("/__standin/command", [&shared, host](const httplib::Request &req, httplib::Response &res) {
        res.set_header("Cache-Control", "no-store");
        // Commands are taken per host and page, so a GET for another page on the same site leaves
        // this one queued.
        auto command = shared.commands.pop(host, req.get_param_value("page"));
        if (!command) {
            // An empty queue answers 204 with no body, not an empty JSON object.
            res.status = 204;
            return;
        }
        reply_json(res, 200, *command);
    });

    // A hook the client did not cancel reaches the site like any page load;
    // logging it lets a test prove that the client refused to run it.
    srv.Get("/__desktop_hook__", [&shared, host](const httplib::Request &req, httplib::Response &res) {
        // The hook's query parameters are logged as the event's fields, and the reply is 204 so
        // the frame gets no content.
        shared.log.append(host, "hook-reached", {{"fields", params_object(req)}});
        res.status = 204;
    });
}

}  // namespace standin
