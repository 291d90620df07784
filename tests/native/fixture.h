// A running application on the fake host, with the main window created as at start-up.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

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

// Percent-encodes every byte but letters and digits, as a page's URLSearchParams would at most.
inline std::string form_encode(const std::string& text) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      out += '%';
      out += HEX[c >> 4];
      out += HEX[c & 15];
    }
  }
  return out;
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
