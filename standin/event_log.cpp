/*
 * Keeps one shared list of test events behind a mutex. append stamps each event, then pushes it
 * under the lock, and all copies the whole list under the same lock.
 */
#include "event_log.h"

#include <chrono>

namespace standin {

void EventLog::append(const std::string &host, const std::string &kind, nlohmann::json data) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    nlohmann::json ev = {
        {"host", host},
        {"kind", kind},
        {"data", std::move(data)},
        {"t_ms", std::chrono::duration_cast<std::chrono::milliseconds>(now).count()},
    };
    // The timestamp is taken before the lock, so under contention the list order can differ
    // slightly from t_ms order.
    std::lock_guard lock(mu_);
    events_.push_back(std::move(ev));
}

nlohmann::json EventLog::all() const {
    std::lock_guard lock(mu_);
    return nlohmann::json(events_);
}

void EventLog::clear() {
    std::lock_guard lock(mu_);
    events_.clear();
}

}  // namespace standin
