// Short-lived background threads.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

namespace zindle {

// They are detached as far as their callers are concerned; the count lets tests (and nothing
// else) wait until all of them have finished.
class Workers {
 public:
  void spawn(std::function<void()> fn);
  void wait_idle();

 private:
  std::mutex mu_;
  std::condition_variable idle_;
  int running_ = 0;
};

}  // namespace zindle
