// Feeds arbitrary navigation URLs to the bridge's parser and handlers. Whatever a page sends,
// the handlers must answer without crashing, and a hook path must always be cancelled.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/fake/fake_host.h"
#include "main/app.h"
#include "main/shell/bridge.h"
#include "main/shell/startup.h"
#include "main/tabs/tabs.h"

namespace {

zindle::BuildConfig fuzz_config() {
  zindle::BuildConfig c;
  c.base_url = "https://svc.example";
  c.service_host = "svc.example";
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zindle::FakeHost host;
  static zindle::App app(host, fuzz_config());
  static bool ready = zindle::setup(app, std::nullopt).ok;
  if (!ready) std::abort();

  std::string input(reinterpret_cast<const char*>(data), size);
  // Half the inputs become queries on the service's hook, so that dispatch gets exercised.
  std::string url = (size && data[0] & 1) ? "https://svc.example/__desktop_hook__?" + input : input;
  auto hook = zindle::parse_hook_url(url);
  bool proceeds = zindle::handle_hook(app, url);
  if (hook && hook->path == "/__desktop_hook__" && hook->host == "svc.example" && proceeds) {
    std::abort();
  }
  zindle::profile_hook(app, url);
  // Start every input from the same small registry, so that runs stay fast and independent.
  std::vector<std::string> open;
  {
    std::lock_guard lock(app.tabs.order_mu);
    open.assign(app.tabs.order.begin() + 1, app.tabs.order.end());
  }
  for (const auto& label : open) zindle::close_tab(app, label);
  host.clear_scripts();
  return 0;
}
