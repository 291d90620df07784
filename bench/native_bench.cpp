// The native input service's own cost on the GTK host: the time from the hook reaching the
// navigation handler to the page's engine receiving the answer, less the fixed pauses of the
// request's pacing. Run through bench/native, on a display with a window manager.
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "../tests/host/native_stage.h"
#include "common/utf8.h"
#include "native_input/keys.h"

namespace {

using zindle::stage::Clock;
using zindle::stage::NativeStage;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> xs) {
  std::sort(xs.begin(), xs.end());
  return xs[xs.size() / 2];
}

// The pauses the request's pacing fixes: the click's 40 + 60 ms; for typing, 250 ms after the
// click, and when typed key by key, 15 ms inside each key press and 70 ms after each character.
double fixed_pauses_ms(const std::u32string& typed, bool typing, bool keys = true) {
  double total = 100;
  if (!typing) return total;
  total += 250;
  if (!keys) return total;
  for (char32_t c : typed) total += (zindle::key_for(c) ? 15 : 0) + 70;
  return total;
}

// Time from the hook to the answer of request `id`; negative when it failed.
double timed(NativeStage& stage, const std::string& id, const std::string& query,
             const std::string& fragment = "") {
  stage.ask("id=" + id + "&" + query, fragment);
  auto answer = stage.answer(id, std::chrono::seconds(60));
  if (!answer || answer->at("ok") != "true") {
    std::fprintf(stderr, "request %s failed: %s\n", id.c_str(),
                 answer ? answer->at("msg").c_str() : "no answer");
    return -1;
  }
  return ms(stage.answered_at(id) - stage.last_hook());
}

int run() {
  NativeStage stage;
  if (!stage.open()) {
    std::fprintf(stderr, "the pages did not load\n");
    return 1;
  }
  constexpr int CLICKS = 20;
  std::vector<double> click_overheads;
  for (int i = 1; i <= CLICKS; ++i) {
    double total = timed(stage, std::to_string(i), "op=click&x=200&y=80");
    if (total < 0) return 1;
    click_overheads.push_back(total - fixed_pauses_ms({}, false));
  }

  // 100 characters: capitals, small letters, digits and symbols as keys, Chinese as text.
  std::string text;
  const char* pieces[] = {"Zhang", "San", "2024", "zhang.san@example.com", "清华大学计算机系",
                          "Beijing", "100084", "软件工程师", "_+-=/,", "北京市海淀区", " "};
  while (zindle::utf8_decode(text).size() < 100) {
    for (const char* p : pieces) text += p;
  }
  std::u32string chars = zindle::utf8_decode(text).substr(0, 100);
  text = zindle::utf8_encode(chars);
  size_t keyed = std::count_if(chars.begin(), chars.end(),
                               [](char32_t c) { return zindle::key_for(c).has_value(); });
  std::string fragment = "#t=";
  for (unsigned char c : text) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%%%02X", c);
    fragment += buf;
  }
  double typing = timed(stage, std::to_string(CLICKS + 1), "op=type&x=300&y=215", fragment);
  if (typing < 0) return 1;
  double pauses = fixed_pauses_ms(chars, true);
  double typing_overhead = typing - pauses;
  // Hops to the main thread: focus, move, press, release, then two per key and one per text.
  size_t hops = 4 + 2 * keyed + (chars.size() - keyed);

  // The same text into a box that takes no keys: inserted in one step.
  double inserting = timed(stage, std::to_string(CLICKS + 2), "op=type&x=300&y=215&insert=1", fragment);
  if (inserting < 0) return 1;
  double insert_pauses = fixed_pauses_ms(chars, true, false);

  std::printf("native input on the GTK host: hook to the engine's answer, less the fixed pauses\n");
  std::printf("click x%d:  overhead median %.1f ms (min %.1f, max %.1f); fixed pauses 100 ms\n",
              CLICKS, median(click_overheads),
              *std::min_element(click_overheads.begin(), click_overheads.end()),
              *std::max_element(click_overheads.begin(), click_overheads.end()));
  std::printf("type 100 chars (%zu keys, %zu as text):  overhead %.1f ms in %.0f ms "
              "(%.2f ms per main-thread hop, %zu hops); fixed pauses %.0f ms\n",
              keyed, chars.size() - keyed, typing_overhead, typing, typing_overhead / hops, hops,
              pauses);
  std::printf("insert 100 chars in one step (a box that takes no keys):  overhead %.1f ms in %.0f ms "
              "(target <= 30 ms); fixed pauses %.0f ms\n",
              inserting - insert_pauses, inserting, insert_pauses);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  zindle::stage::PrivateDataHome home;
  gtk_init(&argc, &argv);
  return run();
}
