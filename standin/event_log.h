// Test aid: one in-memory log of what pages and the stand-in saw, shared by
// every site so an end-to-end test reads it from any host.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace standin {

class EventLog {
public:
    // Appends {host, kind, data, t_ms}; t_ms is Unix time in milliseconds so
    // tests can line events up with the client's own output.
    void append(const std::string &host, const std::string &kind, nlohmann::json data);
    nlohmann::json all() const;
    void clear();

private:
    mutable std::mutex mu_;
    std::vector<nlohmann::json> events_;
};

}  // namespace standin
