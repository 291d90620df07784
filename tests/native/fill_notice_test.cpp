/*
 * Tests for the fill notice that the window draws itself. A helper opens a tab and gives it its
 * URL, and another posts an action on the tab's engine channel. Each test then reads the notice
 * text and position from the fake host. The notice names the origin of each tab in a fill, in the
 * order the fills started, and it empties when a fill ends or when its tab navigates or closes.
 */
#include <gtest/gtest.h>

#include "fixture.h"
#include "tabs/fill_notice.h"
#include "tabs/tabs.h"

namespace zindle {
namespace {

using testing::AppFixture;

// A page once hid a whole fill from the user with its own style sheet. The program's notice is
// drawn by the window, outside every page.
struct FillNoticeTest : AppFixture {
  std::string open(const std::string& url) {
    open_tab(app, url);
    // The new tab's label is read back from the id counter that open_tab advanced. For example, a
    // counter of 3 after the open gives "web-2".
    std::string label = "web-" + std::to_string(app.tabs.next_id.load() - 1);
    host.set_url(label, url);
    return label;
  }
  void engine(const std::string& label, const std::string& action) {
    EXPECT_TRUE(host.post_engine_message(label, "action=" + action));
  }
};

TEST_F(FillNoticeTest, AFillIsNamedByTheWindowsOwnNoticeFromItsStartToItsEnd) {
  std::string tab = open("https://jobs.example/apply");
  engine(tab, "fill-start");
  // Only the origin is named, so the path "/apply" is dropped.
  EXPECT_EQ(host.notice(), "Zindle 正在把你的档案填入 「https://jobs.example」，提交请自己点");
  EXPECT_EQ(host.notice_top(), FILL_NOTICE_TOP);
  // A port that is not the default stays in the origin, as ":8080" in the next notice shows.
  std::string other = open("http://forms.example:8080/x");
  engine(other, "fill-start");
  EXPECT_EQ(host.notice(),
            "Zindle 正在把你的档案填入 「https://jobs.example」、「http://forms.example:8080」，提交请自己点");
  // Ending the first tab's fill removes only that tab's origin, and the other fill stays listed.
  engine(tab, "fill-end");
  EXPECT_EQ(host.notice(), "Zindle 正在把你的档案填入 「http://forms.example:8080」，提交请自己点");
  engine(other, "fill-end");
  EXPECT_EQ(host.notice(), "");
}

TEST_F(FillNoticeTest, TheNoticeGoesWithTheTabsDocumentOrTheTab) {
  std::string tab = open("https://jobs.example/apply");
  engine(tab, "fill-start");
  // Moving to another document clears the notice, even when the new document is on the same
  // origin.
  host.set_url(tab, "https://jobs.example/next");
  EXPECT_EQ(host.notice(), "");
  engine(tab, "fill-start");
  // Closing a tab that is filling clears its part of the notice too.
  close_tab(app, tab);
  EXPECT_EQ(host.notice(), "");
}

TEST_F(FillNoticeTest, APageCannotAnnounceOrEndAFillItself) {
  std::string tab = open("https://jobs.example/apply");
  // The same action sent as the page's own hook navigation, not on the engine channel, changes
  // nothing.
  EXPECT_FALSE(hook(tab, "https://jobs.example/__desktop_hook__?action=fill-start"));
  EXPECT_EQ(host.notice(), "");
  engine(tab, "fill-start");
  // A page's hook can end a fill no more than it can start one, so the notice stays.
  EXPECT_FALSE(hook(tab, "https://jobs.example/__desktop_hook__?action=fill-end"));
  EXPECT_NE(host.notice(), "");
}

}  // namespace
}  // namespace zindle
