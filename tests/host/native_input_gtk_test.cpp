// Native input on the real WebKitGTK host, on a display with a window manager (real focus): what
// the page receives must be the user's input, isTrusted, where and as it was asked for.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "native_stage.h"

namespace zindle {
namespace {

using stage::NativeStage;
using stage::Report;

// Each test gets its own NativeStage, built before SetUp runs. The stage holds a real window, the
// strip's view and the form tab, plus a loopback server. SetUp stops the test unless both pages
// report that they are ready.
struct NativeInputGtkTest : ::testing::Test {
  NativeStage stage;

  void SetUp() override { ASSERT_TRUE(stage.open()); }

  // Asks and waits for the answer: "true clicked@…" or "false …".
  std::string outcome(const std::string& id, const std::string& query,
                      const std::string& fragment = "") {
    // The id travels in the query so that the engine world's "done" report can be matched to this
    // request. answer() keeps the main loop running until the report comes or its 30-second
    // default runs out.
    stage.ask("id=" + id + "&" + query, fragment);
    auto answer = stage.answer(id);
    // Returning "no answer" turns a missing reply into a plain mismatch in EXPECT_EQ rather than a
    // dereference of an empty optional.
    if (!answer) return "no answer";
    return answer->at("ok") + " " + answer->at("msg");
  }
};

// In the form's CSS, #btn spans x 100..300 and y 50..110, so 200,80 lies inside it. Every event
// the page reports must carry exactly those client coordinates, the primary button (0) and
// isTrusted true.
TEST_F(NativeInputGtkTest, AClickLandsAtTheRequestedCssPointAsTrustedInput) {
  EXPECT_EQ(outcome("1", "op=click&x=200&y=80&target_text=%E9%80%89%E6%8B%A9"),
            "true clicked@200,80");
  // Reports reach the server by fetch, so settle gives late ones time to arrive before events() is
  // read. events() puts them back in the page's order by seq.
  stage.settle();
  std::vector<std::string> seen;
  for (const Report& r : stage.events()) {
    seen.push_back(r.at("kind"));
    EXPECT_EQ(r.at("trusted"), "true") << r.at("kind");
    EXPECT_EQ(r.at("x"), "200") << r.at("kind");
    EXPECT_EQ(r.at("y"), "80") << r.at("kind");
    EXPECT_EQ(r.at("target"), "btn") << r.at("kind");
    EXPECT_EQ(r.at("button"), "0") << r.at("kind");
  }
  // A full native pointer sequence is required: a move to the point, then press, release and the
  // click built from them.
  EXPECT_EQ(seen, (std::vector<std::string>{"mousemove", "mousedown", "mouseup", "click"}));
  // The strip's page saw nothing.
  EXPECT_TRUE(stage.events("strip").empty());
}

// #field spans x 100..500 and y 200..230, so 300,215 is inside it. "A", "b" and "3" go as key
// presses, the capital with shift held. The fourth character gets no key event and arrives only as
// an insertText input, which gives 3 keydowns, 3 keyups and 4 inputs.
TEST_F(NativeInputGtkTest, TypingSendsShiftedAndPlainKeysAndInsertsChineseAsText) {
  EXPECT_EQ(outcome("2", "op=type&x=300&y=215", "#t=Ab3%E4%B8%AD"), "true typed 4 chars");
  stage.settle();
  auto downs = stage.events_of("keydown");
  ASSERT_EQ(downs.size(), 3u);
  struct Key {
    const char* key;
    const char* code;
    const char* shift;
  };
  const Key expected[] = {{"A", "KeyA", "true"}, {"b", "KeyB", "false"}, {"3", "Digit3", "false"}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(downs[i].at("trusted"), "true");
    EXPECT_EQ(downs[i].at("key"), expected[i].key);
    EXPECT_EQ(downs[i].at("code"), expected[i].code);
    EXPECT_EQ(downs[i].at("shift"), expected[i].shift);
    EXPECT_EQ(downs[i].at("target"), "field");
  }
  EXPECT_EQ(stage.events_of("keyup").size(), 3u);
  auto inputs = stage.events_of("input");
  ASSERT_EQ(inputs.size(), 4u);
  for (const Report& r : inputs) EXPECT_EQ(r.at("trusted"), "true") << r.at("data");
  // The last input's value shows that all four characters landed in order.
  EXPECT_EQ(inputs[3].at("data"), "中");
  EXPECT_EQ(inputs[3].at("type"), "insertText");
  EXPECT_EQ(inputs[3].at("value"), "Ab3中");
}

// The first click puts the focus in the field so that keys have a target. Enter without
// enter_safe=1 is refused before any event is sent. With the flag it goes through, and Tab needs
// no flag.
TEST_F(NativeInputGtkTest, EnterIsPressedOnlyWhenThePageSaysItIsSafe) {
  ASSERT_EQ(outcome("1", "op=click&x=300&y=215"), "true clicked@300,215");
  EXPECT_EQ(outcome("2", "op=key&key=Enter"), "false blocked-enter");
  stage.settle();
  // This is checked after settle, so a refused Enter that was still sent would have had time to
  // report.
  EXPECT_TRUE(stage.events_of("keydown").empty());
  EXPECT_EQ(outcome("3", "op=key&key=Enter&enter_safe=1"), "true key Enter");
  EXPECT_EQ(outcome("4", "op=key&key=Tab"), "true key Tab");
  stage.settle();
  auto downs = stage.events_of("keydown");
  ASSERT_EQ(downs.size(), 2u);
  EXPECT_EQ(downs[0].at("key"), "Enter");
  EXPECT_EQ(downs[0].at("trusted"), "true");
  EXPECT_EQ(downs[1].at("key"), "Tab");
}

// Making the strip's view the active one means the request comes from a tab that is not active. It
// is refused before any input, so neither page reports an event.
TEST_F(NativeInputGtkTest, ARequestFromATabThatIsNotActiveSendsNothing) {
  stage.set_active("main");
  EXPECT_EQ(outcome("1", "op=click&x=200&y=80"), "false tab-not-active");
  stage.settle();
  EXPECT_TRUE(stage.events().empty());
  EXPECT_TRUE(stage.events("strip").empty());
}

TEST_F(NativeInputGtkTest, PointsAtTheEdgeOutsideTheViewOrUnderAnotherViewAreRefused) {
  // Another view lying over the tab's top, as the strip's page would if it grew over the tab.
  WebViewSpec over;
  over.label = "over";
  over.url = stage.url("/strip");
  ASSERT_TRUE(stage.host().add_child_webview(over, {0, NativeStage::TAB_TOP, 400, 150}).ok);
  // The covering view also loads /strip, so a second "strip" ready report means it has loaded.
  ASSERT_TRUE(stage.run_until([&] { return stage.count("ready", "strip") == 2; }));

  // The tab's points run from its own top-left. Half a pixel in from the left edge still counts as
  // outside. y = HEIGHT (700) lies past the tab's bottom, because the tab is HEIGHT - TAB_TOP =
  // 658 tall.
  EXPECT_EQ(outcome("1", "op=click&x=0.5&y=300"), "false point-outside-view");
  EXPECT_EQ(outcome("2", "op=click&x=600&y=" + std::to_string(NativeStage::HEIGHT)),
            "false point-outside-view");
  // The cover spans tab x 0..400 and y 0..150, so 200,80 is inside the tab but under the other
  // view.
  EXPECT_EQ(outcome("3", "op=click&x=200&y=80"), "false point-not-on-webview");
  stage.settle();
  EXPECT_TRUE(stage.events().empty());
  EXPECT_TRUE(stage.events("strip").empty());
  // Beside the covering view the tab is its own.
  EXPECT_EQ(outcome("4", "op=click&x=600&y=80"), "true clicked@600,80");
}

// Sixty characters leave time to steal the focus partway through. Once three inputs have been
// reported, a new toplevel window is shown and presented, and the window manager gives it the
// focus. The request must end with focus-lost, leaving between 3 and 59 characters in the field.
TEST_F(NativeInputGtkTest, AnotherWindowTakingTheFocusWhileTypingEndsTheRequest) {
  stage.ask("id=1&op=type&x=300&y=215", "#t=" + std::string(60, 'x'));
  ASSERT_TRUE(stage.run_until([&] { return stage.events_of("input").size() >= 3; }));
  GtkWidget* other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(other), 300, 200);
  gtk_widget_show_all(other);
  gtk_window_present(GTK_WINDOW(other));
  auto answer = stage.answer("1");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->at("ok") + " " + answer->at("msg"), "false focus-lost");
  stage.settle();
  auto inputs = stage.events_of("input");
  ASSERT_FALSE(inputs.empty());
  std::string typed = inputs.back().at("value");
  EXPECT_GE(typed.size(), 3u);
  EXPECT_LT(typed.size(), 60u);
  gtk_widget_destroy(other);
}

// The page's check is asked, in the engine's world of the real engine, right before the press and
// before every key: each event the page sees comes after one more check.
TEST_F(NativeInputGtkTest, TheEnginesCheckComesRightBeforeThePressAndEachKey) {
  // The engine's check adds one to data-checks on the root before it returns, and each report
  // copies the current value. So the mousedown carries 1 and each keydown one more, which shows
  // one check before the press and one before each key.
  EXPECT_EQ(outcome("1", "op=type&x=300&y=215", "#t=ab"), "true typed 2 chars");
  stage.settle();
  std::vector<std::string> seen;
  for (const Report& r : stage.events()) {
    if (r.at("kind") == "mousedown" || r.at("kind") == "keydown") {
      seen.push_back(r.at("kind") + " after " + r.at("checks"));
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"mousedown after 1", "keydown after 2", "keydown after 3"}));
}

// The iframe covers x 90..540 and y 190..250, so it lies over 300,215 in the field. It is added in
// the page's own world. The press check finds an IFRAME at the point and answers target-covered,
// so neither a mousedown nor a keydown reaches the form.
TEST_F(NativeInputGtkTest, AFrameSlidOverThePointAfterTheRequestGetsNoPress) {
  stage.host().eval(NativeStage::TAB, R"(
const f = document.createElement('iframe');
f.srcdoc = '<p>frame</p>';
Object.assign(f.style, {position: 'absolute', left: '90px', top: '190px', width: '450px', height: '60px'});
document.body.appendChild(f);)", ScriptWorld::page);
  stage.settle();
  EXPECT_EQ(outcome("1", "op=type&x=300&y=215", "#t=ab"), "false target-covered");
  stage.settle();
  EXPECT_TRUE(stage.events_of("mousedown").empty());
  EXPECT_TRUE(stage.events_of("keydown").empty());
}

// A script click reaches the control's listener with isTrusted false, and the listener only
// reports script-click-ignored. The native click at 600,80 falls inside #trusted-only (500..700 by
// 50..110), so it is trusted and raises the count to 1.
TEST_F(NativeInputGtkTest, AControlThatIgnoresScriptClicksIsDrivenByTheServiceAlone) {
  stage.host().eval(NativeStage::TAB, "document.getElementById('trusted-only').click();",
                    ScriptWorld::page);
  ASSERT_TRUE(stage.run_until([&] { return !stage.events_of("script-click-ignored").empty(); }));
  EXPECT_TRUE(stage.events_of("trusted-click").empty());
  EXPECT_EQ(outcome("1", "op=click&x=600&y=80"), "true clicked@600,80");
  ASSERT_TRUE(stage.run_until([&] { return !stage.events_of("trusted-click").empty(); }));
  EXPECT_EQ(stage.events_of("trusted-click")[0].at("count"), "1");
}

}  // namespace
}  // namespace zindle

// The private data home must exist before gtk_init because GLib reads XDG_DATA_HOME and
// XDG_CACHE_HOME once. Its destructor removes the directory when main returns.
int main(int argc, char** argv) {
  zindle::stage::PrivateDataHome home;
  gtk_init(&argc, &argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
