/*
 * Counts detached threads under a mutex; the last thread to finish wakes wait_idle, which blocks
 * until the count reaches zero.
 */
#include "core/workers.h"

#include <thread>

namespace zindle {

void Workers::spawn(std::function<void()> fn) {
  {
    std::lock_guard lock(mu_);
    ++running_;
  }
  std::thread([this, fn = std::move(fn)] {
    fn();
    std::lock_guard lock(mu_);
    if (--running_ == 0) idle_.notify_all();
  }).detach();
}

void Workers::wait_idle() {
  std::unique_lock lock(mu_);
  idle_.wait(lock, [this] { return running_ == 0; });
}

}  // namespace zindle
