// A running application on the fake host, with the main window created as at start-up.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "encode.h"
#include "host/fake/fake_host.h"
#include "main/app.h"
#include "main/shell/startup.h"

namespace zindle::testing {

inline BuildConfig test_config() {
  BuildConfig c;
  c.base_url = "https://svc.example";
  c.service_host = "svc.example";
  return c;
}

struct AppFixture : ::testing::Test {
  FakeHost host;
  App app{host, test_config()};

  void SetUp() override { ASSERT_TRUE(setup(app, std::nullopt).ok); }
  void TearDown() override { app.workers.wait_idle(); }

  // The page at this URL sends a hook: what the navigation handler of `label` decides.
  bool hook(const std::string& label, const std::string& url) { return host.navigate(label, url); }
  // A request from the program's own script in a page of the service: it carries the proof.
  std::string service(const std::string& query) {
    return "https://svc.example/__desktop_hook__?" + query + "&zindle-proof=" + app.hook_proof;
  }
  std::string profile_request(const std::string& query) {
    return "https://svc.example/__profile_hook__?" + query + "&zindle-proof=" + app.hook_proof;
  }
  std::string last_script(const std::string& label) {
    auto s = host.scripts(label);
    return s.empty() ? std::string() : s.back();
  }
};

}  // namespace zindle::testing
