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
#include "tabs/tabs.h"

namespace {

zindle::BuildConfig fuzz_config() {
  zindle::BuildConfig c;
  c.base_url = "https://svc.example";
  c.service_host = "svc.example";
  return c;
}

// Everything an action can change that the fake host and the registry show.
std::string state(zindle::App& app, zindle::FakeHost& host) {
  std::lock_guard lock(app.tabs.order_mu);
  std::lock_guard active(app.tabs.active_mu);
  return std::to_string(host.scripts("main").size()) + "/" + std::to_string(host.closed) + "/" +
         std::to_string(host.minimized) + "/" + std::to_string(host.drags) + "/" +
         std::to_string(host.fullscreen) + "/" + std::to_string(host.maximized) + "/" +
         std::to_string(app.tabs.order.size()) + "/" + app.tabs.active;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zindle::FakeHost host;
  static zindle::App app(host, fuzz_config());
  static bool ready = zindle::setup(app, std::nullopt).ok;
  if (!ready) std::abort();

  // The first byte picks the circumstances; the rest is what the page sends.
  const uint8_t flags = size ? data[0] : 0;
  std::string input(reinterpret_cast<const char*>(data), size);
  std::string url = (flags & 1) ? "https://svc.example/__desktop_hook__?" + input : input;
  // The fuzzer cannot guess the proof; half the requests get it, as the service's page would.
  if (flags & 2) url += "&zindle-proof=" + app.hook_proof;
  const bool redirect = flags & 4;
  host.set_url("main", (flags & 8) ? "https://svc.example/" : "https://other.example/");

  auto hook = zindle::parse_hook_url(url);
  bool is_hook = hook && hook->path == "/__desktop_hook__";
  const std::string* proof = is_hook ? hook->request.field(zindle::PROOF_FIELD) : nullptr;
  bool from_service = is_hook && hook->host == "svc.example" && (flags & 8) && proof &&
                      *proof == app.hook_proof;
  bool open_tab = is_hook && hook->request.action() == "open-tab";

  const std::string before = state(app, host);
  bool proceeds = host.navigate("main", url, redirect);
  // A redirect never runs anything; a management request runs only from the service's own page
  // with the proof, and only then is it cancelled.
  bool ran = state(app, host) != before;
  if (is_hook && redirect && (proceeds || ran)) std::abort();
  if (is_hook && !redirect && !open_tab && !from_service && (!proceeds || ran)) std::abort();
  if (from_service && !redirect && proceeds) std::abort();
  zindle::profile_hook(app, {url, redirect});

  // Start every input from the same small registry, so that runs stay fast and independent.
  std::vector<std::string> open;
  {
    std::lock_guard lock(app.tabs.order_mu);
    open.assign(app.tabs.order.begin() + 1, app.tabs.order.end());
  }
  for (const auto& label : open) zindle::close_tab(app, label);
  host.clear_scripts();
  if (host.closed > 0) {
    host.closed = 0;
    if (!zindle::setup(app, std::nullopt).ok) std::abort();
  }
  return 0;
}
