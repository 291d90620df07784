/*
 * Drives the window chrome through AppFixture, whose fake host records window state (full screen,
 * maximized, minimize and drag counts, close count, corner radius) and the scripts run in each
 * page. Tests send window events or call hook with a page name and a URL, then check the resulting
 * state and scripts. URLs built by service go to the app's own host and make hook return false.
 * URLs on another host make it return true and trigger no action.
 */
#include <gtest/gtest.h>

#include "fixture.h"
#include "main/shell/window_chrome.h"

namespace zindle {
namespace {

using testing::AppFixture;

struct WindowTest : AppFixture {
  // Enters or leaves full screen the way the window does it: state first, then the resize.
  void go_fullscreen(bool on) {
    // State goes first because the resize handler compares full-screen state with what it last
    // saw. Setting the flag after the send would leave the change unnoticed until the next resize.
    host.fullscreen = on;
    host.send({WindowEventKind::resized, false});
  }
};

// 12 is the windowed radius; full screen squares it to 0.
TEST_F(WindowTest, StartsWithRoundedCorners) { EXPECT_EQ(host.corner_radius, 12); }

TEST_F(WindowTest, FullScreenChangesReachThePageOnceAndSquareTheCorners) {
  // Clearing the script log first means only calls made by this test are compared.
  host.clear_scripts();
  go_fullscreen(true);
  EXPECT_TRUE(app.fs_on.load());
  EXPECT_EQ(host.corner_radius, 0);
  // This call adds no script, so the page gets exactly one call per real change: two in all.
  go_fullscreen(true);  // a resize without a change: layout only
  go_fullscreen(false);
  EXPECT_EQ(host.corner_radius, 12);
  EXPECT_EQ(host.scripts("main"),
            (std::vector<std::string>{
                "window.__zindleSetFullscreen && window.__zindleSetFullscreen(true);",
                "window.__zindleSetFullscreen && window.__zindleSetFullscreen(false);"}));
}

TEST_F(WindowTest, FocusChangesReachThePage) {
  host.clear_scripts();
  // The event's flag is passed straight to the page as the active state, in the order the events
  // arrive.
  host.send({WindowEventKind::focused, false});
  host.send({WindowEventKind::focused, true});
  EXPECT_EQ(host.scripts("main"),
            (std::vector<std::string>{
                "window.__zindleSetWindowActive && window.__zindleSetWindowActive(false);",
                "window.__zindleSetWindowActive && window.__zindleSetWindowActive(true);"}));
}

TEST_F(WindowTest, ToggleMaxFollowsTheGreenButtonOptionClickAndDoubleClickRules) {
  struct Case {
    const char* query;
    bool fullscreen_before, maximized_before;
    bool fullscreen_after, maximized_after;
  };
  // A plain toggle switches full screen. zoom=1 toggles maximized outside full screen but leaves
  // full screen inside it, and adding dbl=1 zooms without ever leaving full screen.
  const Case cases[] = {
      {"action=win-toggle-max", false, false, true, false},                // green: enter
      {"action=win-toggle-max", true, false, false, false},                // green: leave
      {"action=win-toggle-max&zoom=1", false, false, false, true},         // option-click: zoom
      {"action=win-toggle-max&zoom=1", false, true, false, false},         // ... and back
      {"action=win-toggle-max&zoom=1&dbl=1", false, false, false, true},   // double click zooms
      {"action=win-toggle-max&zoom=1&dbl=1", true, false, true, false},    // never leaves fs
      {"action=win-toggle-max&zoom=1", true, false, false, false},         // option-click in fs
      {"action=win-toggle-fullscreen", false, false, true, false},
      {"action=win-toggle-fullscreen", true, false, false, false},
  };
  for (const auto& c : cases) {
    // Each row starts from its own state; going windowed when already windowed is just a resize
    // without change.
    go_fullscreen(c.fullscreen_before);
    host.maximized = c.maximized_before;
    EXPECT_FALSE(hook("main", service(c.query)));
    EXPECT_EQ(host.fullscreen, c.fullscreen_after) << c.query << " fs " << c.fullscreen_before;
    EXPECT_EQ(host.maximized, c.maximized_after) << c.query << " fs " << c.fullscreen_before;
  }
}

TEST_F(WindowTest, MinimizeAndDragDoNothingInFullScreenAndNothingFromOtherHosts) {
  // Outside full screen minimize and drag act once each. The other-host URLs, close included, do
  // nothing, which is why closed is still 0.
  EXPECT_FALSE(hook("main", service("action=win-minimize")));
  EXPECT_FALSE(hook("main", service("action=win-drag")));
  EXPECT_TRUE(hook("main", "https://other.example/__desktop_hook__?action=win-drag"));
  EXPECT_TRUE(hook("main", "https://other.example/__desktop_hook__?action=win-close"));
  EXPECT_EQ(host.minimized, 1);
  EXPECT_EQ(host.drags, 1);
  EXPECT_EQ(host.closed, 0);
  // In full screen minimize and drag are ignored, yet close still goes through.
  go_fullscreen(true);
  hook("main", service("action=win-minimize"));
  hook("main", service("action=win-drag"));
  EXPECT_EQ(host.minimized, 1);
  EXPECT_EQ(host.drags, 1);
  EXPECT_FALSE(hook("main", service("action=win-close")));
  EXPECT_EQ(host.closed, 1);
}

TEST(FullScreenCheck, LineNamesTheOptionsInHexadecimal) {
  // Values print as lower-case hex with 0x, so zero prints 0x0, and want stays the same whatever
  // the arguments.
  EXPECT_EQ(fs_presentation_line(0x40a, 0x40a),
            "zindle-fs presentation: currentSystem=0x40a app=0x40a want=0x40a hideMenuBar=true");
  EXPECT_EQ(fs_presentation_line(0, 0x400),
            "zindle-fs presentation: currentSystem=0x0 app=0x400 want=0x40a hideMenuBar=false");
}

}  // namespace
}  // namespace zindle
