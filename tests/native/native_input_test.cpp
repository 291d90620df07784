/*
 * Tests native input for a fill engine that posts "action=native" requests on a tab's engine
 * channel. Each request is parsed by parse_req and checked by precheck, then carried out on a
 * worker as focus, mouse, key and text events on the fake host. A reply script then goes back to
 * the engine's world. Unit tests cover parsing, the submit and key guards, the key table, and the
 * reply and log texts. The fixture tests record events, pauses and the page's checks; the fixture
 * catches pauses through app.pause and answers the page's check through host.eval_answer, and both
 * record under one mutex because workers call them.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <set>
#include <thread>

#include "common/utf8.h"
#include "fixture.h"
#include "main/shell/bridge.h"
#include "native_input/replies.h"
#include "native_input/keys.h"
#include "native_input/request.h"
#include "native_input/service.h"

namespace zindle {
namespace {

using testing::AppFixture;

// Builds a hook URL on a page's origin and returns its parsed request. A URL that does not parse
// fails the expectation and yields an empty HookRequest.
HookRequest request_of(const std::string& query_and_fragment) {
  auto hook = parse_hook_url("https://jobs.example/__desktop_hook__?" + query_and_fragment);
  EXPECT_TRUE(hook) << query_and_fragment;
  return hook ? hook->request : HookRequest{};
}

TEST(NativeRequest, ParsesTheQueryAndTheTypedTextFromTheFragment) {
  struct Case {
    std::string url;
    uint64_t id;
    NativeOp op;
    bool has_point;
    double x, y;
    std::string text;
  };
  // The id reads through a %2B sign and leading zeros, up to UINT64_MAX. Coordinates accept
  // decimals, signs and exponents, and a point is optional for keys. A key's name lands in text,
  // while typed text comes only from the fragment's "t=" field and only for type.
  const Case cases[] = {
      {"id=7&op=click&x=10&y=20", 7, NativeOp::click, true, 10, 20, ""},
      {"id=%2B7&op=click&x=10.75&y=-2", 7, NativeOp::click, true, 10.75, -2, ""},
      {"id=007&op=click&x=%2B3&y=4e1", 7, NativeOp::click, true, 3, 40, ""},
      {"id=18446744073709551615&op=key&key=Tab", UINT64_MAX, NativeOp::key, false, 0, 0, "Tab"},
      {"id=3&op=key&key=Enter&x=5&y=6", 3, NativeOp::key, true, 5, 6, "Enter"},
      {"id=3&op=key", 3, NativeOp::key, false, 0, 0, ""},
      {"id=4&op=type&x=1&y=2#t=Ab3%E4%B8%AD", 4, NativeOp::type, true, 1, 2, "Ab3中"},
      // '+' in a fragment is a plus, not a space; bad escapes stay as they are.
      {"id=4&op=type&x=1&y=2#t=a+b%20c", 4, NativeOp::type, true, 1, 2, "a+b c"},
      {"id=4&op=type&x=1&y=2#t=100%25%", 4, NativeOp::type, true, 1, 2, "100%%"},
      {"id=4&op=type&x=1&y=2#t=%zz%4", 4, NativeOp::type, true, 1, 2, "%zz%4"},
      {"id=4&op=type&x=1&y=2#t=%41%4", 4, NativeOp::type, true, 1, 2, "A%4"},
      // Bytes that are not UTF-8 become U+FFFD: a cut-off character, a stray byte.
      {"id=4&op=type&x=1&y=2#t=%E4%B8%41", 4, NativeOp::type, true, 1, 2, "\uFFFDA"},
      {"id=4&op=type&x=1&y=2#t=a%FFb", 4, NativeOp::type, true, 1, 2, "a\uFFFDb"},
      {"id=4&op=type&x=1&y=2#text=abc", 4, NativeOp::type, true, 1, 2, ""},
      {"id=4&op=type&x=1&y=2", 4, NativeOp::type, true, 1, 2, ""},
      {"id=4&op=click&x=1&y=2#t=ignored", 4, NativeOp::click, true, 1, 2, ""},
  };
  for (const auto& c : cases) {
    std::string error;
    auto req = parse_req(request_of(c.url), &error);
    ASSERT_TRUE(req) << c.url << ": " << error;
    EXPECT_EQ(req->id, c.id) << c.url;
    EXPECT_EQ(req->op, c.op) << c.url;
    EXPECT_EQ(req->has_point, c.has_point) << c.url;
    EXPECT_EQ(req->x, c.x) << c.url;
    EXPECT_EQ(req->y, c.y) << c.url;
    EXPECT_EQ(req->text, c.text) << c.url;
  }
}

TEST(NativeRequest, RefusesTheFirstFieldThatDoesNotRead) {
  struct Case {
    std::string url;
    std::string error;
  };
  // "id=+7" fails here although "%2B7" passed above, because the form decoding of the query turns
  // '+' into a space. A value over UINT64_MAX, "inf" and "+-2" do not read. Fields are checked in
  // the order id, op, point.
  const Case cases[] = {
      {"id=12x&op=click&x=1&y=2", "bad-id"},
      {"id=+7&op=click&x=1&y=2", "bad-id"},  // form decoding makes this " 7"
      {"id=-1&op=click&x=1&y=2", "bad-id"},
      {"id=&op=click&x=1&y=2", "bad-id"},
      {"id=18446744073709551616&op=click&x=1&y=2", "bad-id"},
      {"op=click&x=1&y=2", "bad-id"},
      {"id=x&op=drag", "bad-id"},  // the first failure wins
      {"id=3&op=drag&x=1&y=2", "bad-op"},
      {"id=3&op=Click&x=1&y=2", "bad-op"},
      {"id=3", "bad-op"},
      {"id=3&op=click&x=10", "bad-point"},
      {"id=3&op=click&x=a&y=1", "bad-point"},
      {"id=3&op=type&x=1&y=inf#t=a", "bad-point"},
      {"id=3&op=type&x=1&y=%2B-2#t=a", "bad-point"},
      {"id=3&op=type&x=&y=2#t=a", "bad-point"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(parse_req(request_of(c.url), &error)) << c.url;
    EXPECT_EQ(error, c.error) << c.url;
  }
}

TEST(NativeRequest, ReadsTheTargetAndEnterSafeAndIgnoresOtherFields) {
  std::string error;
  // In the query, "%2B+" decodes to "+ ", so a literal plus needs the escape.
  auto req = parse_req(request_of("id=1&op=click&x=1&y=2&target_text=%2B+%E6%B7%BB%E5%8A%A0"
                                  "&target_type=button&target_cls=btn&enter_safe=1"),
                       &error);
  ASSERT_TRUE(req) << error;
  EXPECT_EQ(req->target_text, "+ 添加");
  EXPECT_EQ(req->target_type, "button");
  EXPECT_TRUE(req->enter_safe);
  // enter_safe is set only by the exact value "1": "true", "0", empty and "11" all leave it false.
  for (const char* value : {"true", "0", "", "11"}) {
    auto other = parse_req(request_of(std::string("id=1&op=key&key=Enter&enter_safe=") + value),
                           &error);
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->enter_safe) << value;
  }
}

// read_id gives 0 when the id does not read, so a refusal names call 0. "%2B12" reads as 12 even
// though the op "drag" would be refused.
TEST(NativeRequest, TheCallNumberOfARefusedRequestIsReadByTheSameRule) {
  EXPECT_EQ(read_id(request_of("id=12x&op=click")), 0u);
  EXPECT_EQ(read_id(request_of("op=click")), 0u);
  EXPECT_EQ(read_id(request_of("id=%2B12&op=drag")), 12u);
}

// A minimal request with id 1. Every op but key gets the point (10,10), since a key goes to the
// focused element.
NativeReq request(NativeOp op, std::string text = {}) {
  NativeReq req;
  req.op = op;
  req.text = std::move(text);
  req.id = 1;
  if (op != NativeOp::key) {
    req.has_point = true;
    req.x = 10;
    req.y = 10;
  }
  return req;
}

NativeReq aimed_at(std::string target_text, std::string target_type = "button") {
  NativeReq req = request(NativeOp::click);
  req.target_text = std::move(target_text);
  req.target_type = std::move(target_type);
  return req;
}

TEST(NativePrecheck, RefusesSubmitLikeTargetsButNotThoseThatAddOrDropOneEntry) {
  struct Case {
    std::string text;
    std::string type;
    bool refused;
  };
  // Submit, apply, confirm, next and send words in Chinese or English are refused regardless of
  // case or of spaces, including U+3000 between words. Texts that start with a plus or an add word
  // pass, as do cancel, delete, save-one-entry, "next page", empty and a lone "+". A "submit" type
  // in any case is refused whatever the text.
  const Case cases[] = {
      {"提交申请", "button", true},
      {"确认 投递", "button", true},
      {"立即申请", "", true},
      {"申请", "", true},
      {"  申请 ", "", true},
      {"下一步", "", true},
      {"保存并下一步", "", true},
      {"完成并提交", "", true},
      {"报名参加", "", true},
      {"Submit", "", true},
      {"APPLY NOW", "", true},
      {"Send\u3000message", "", true},
      {"Next", "", true},
      {"next  step", "", true},
      {"发送验证码", "", true},
      {"添加", "SUBMIT", true},  // the type wins
      {"Submit", "submit", true},
      {"  +  添加", "button", false},
      {"＋新增经历", "", false},
      {"+添加并提交", "", false},
      {"继续添加", "", false},
      {"保存本条", "", false},
      {"取消申请", "", false},
      {"删除", "", false},
      {"保存", "", false},
      {"next page", "", false},
      {"选择学校", "", false},
      {"", "", false},
      {"+", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(looks_like_submit(c.text, c.type), c.refused) << c.text << " / " << c.type;
    // With the tab active, precheck must agree with looks_like_submit and report "blocked-submit".
    auto refused = precheck(aimed_at(c.text, c.type), true);
    EXPECT_EQ(refused.value_or(""), c.refused ? "blocked-submit" : "") << c.text;
  }
}

TEST(NativePrecheck, ChecksTheTabFirstThenTheTargetThenTheTextOrKey) {
  NativeReq submit = aimed_at("提交");
  // An inactive tab is reported first, even for a submit target.
  EXPECT_EQ(precheck(submit, false), "tab-not-active");
  EXPECT_EQ(precheck(request(NativeOp::click), false), "tab-not-active");

  // The target counts only with a point: a key request for the focused element has one.
  NativeReq enter = request(NativeOp::key, "Enter");
  enter.enter_safe = true;
  enter.target_text = "提交";
  EXPECT_EQ(precheck(enter, true), std::nullopt);
  // The same Enter request, once it has a point, is judged by its target before its key.
  enter.has_point = true;
  EXPECT_EQ(precheck(enter, true), "blocked-submit");

  NativeReq type = aimed_at("提交");
  type.op = NativeOp::type;
  // An empty text would give "bad-text", but the target is checked first.
  type.text = "";
  EXPECT_EQ(precheck(type, true), "blocked-submit");
}

TEST(NativePrecheck, LimitsTheTextToTwoThousandCharacters) {
  std::string chinese;
  for (int i = 0; i < 2000; ++i) chinese += "中";
  struct Case {
    std::string text;
    bool refused;
  };
  // The limit counts characters, not bytes: 2000 copies of "中" are 6000 bytes and pass, one more
  // character fails, and the empty text is refused.
  const Case cases[] = {
      {"", true},
      {"a", false},
      {std::string(2000, 'a'), false},
      {std::string(2001, 'a'), true},
      {chinese, false},  // 6000 bytes, 2000 characters
      {chinese + "a", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(precheck(request(NativeOp::type, c.text), true).value_or(""),
              c.refused ? "bad-text" : "")
        << c.text.size();
  }
}

TEST(NativePrecheck, AllowsTheNamedKeysAndEnterOnlyWhenThePageSaysItIsSafe) {
  for (const char* key : {"Tab", "Escape", "ArrowUp", "ArrowDown", "Backspace"}) {
    EXPECT_EQ(precheck(request(NativeOp::key, key), true), std::nullopt) << key;
  }
  NativeReq enter = request(NativeOp::key, "Enter");
  // Enter alone is refused, since it could submit the form, until the page marks it safe.
  EXPECT_EQ(precheck(enter, true), "blocked-enter");
  enter.enter_safe = true;
  EXPECT_EQ(precheck(enter, true), std::nullopt);
  // Key names match exactly, so "enter" in lower case, "Space" and unlisted keys such as ArrowLeft
  // are "bad-key".
  for (const char* key : {"", "enter", "F5", "a", "Space", "ArrowLeft"}) {
    EXPECT_EQ(precheck(request(NativeOp::key, key), true), "bad-key") << key;
  }
}

TEST(NativeKeys, TypesTheUsKeyboardsCharactersAsKeysWithShiftWhereTheyNeedIt) {
  struct Case {
    char32_t c;
    std::optional<KeyStroke> stroke;
  };
  // Letters, digits, space and ,-./= map to strokes, with capitals and + @ _ needing shift.
  // Characters without a stroke, such as '!', '#', tab, newline, full-width letters or any
  // non-ASCII character, get nullopt and are later inserted as text instead.
  const Case cases[] = {
      {'a', KeyStroke{"a", false}}, {'z', KeyStroke{"z", false}}, {'0', KeyStroke{"0", false}},
      {'9', KeyStroke{"9", false}}, {' ', KeyStroke{" ", false}}, {',', KeyStroke{",", false}},
      {'-', KeyStroke{"-", false}}, {'.', KeyStroke{".", false}}, {'/', KeyStroke{"/", false}},
      {'=', KeyStroke{"=", false}}, {'A', KeyStroke{"A", true}},  {'Z', KeyStroke{"Z", true}},
      {'+', KeyStroke{"+", true}},  {'@', KeyStroke{"@", true}},  {'_', KeyStroke{"_", true}},
      {U'中', std::nullopt},        {'!', std::nullopt},          {'#', std::nullopt},
      {'\t', std::nullopt},         {'\n', std::nullopt},         {U'é', std::nullopt},
      {U'Ａ', std::nullopt},        {U'😀', std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(key_for(c.c), c.stroke) << utf8_encode(c.c);
  }
}

TEST(NativeReply, CallsThePagesCallbackWithTheMessageAsAJsonString) {
  // The call id and ok are written as bare values and the message as a JSON string, and the script
  // calls the page's callback only when it is defined.
  EXPECT_EQ(native_reply_script(7, {true, "clicked@10,20"}),
            "window.__zindleNativeDone&&window.__zindleNativeDone(7,true,\"clicked@10,20\")");
  EXPECT_EQ(native_reply_script(0, {false, "bad-id"}),
            "window.__zindleNativeDone&&window.__zindleNativeDone(0,false,\"bad-id\")");
  // Quotes, the newline and U+2028 are escaped, so the message cannot end the string or break the
  // script's line.
  EXPECT_EQ(native_reply_script(3, {false, "main-thread-hop-failed: \"gone\"\n\xE2\x80\xA8"}),
            "window.__zindleNativeDone&&window.__zindleNativeDone(3,false,"
            "\"main-thread-hop-failed: \\\"gone\\\"\\n\\u2028\")");
  // What cannot be encoded is sent as the empty string.
  EXPECT_EQ(native_reply_script(3, {false, "bad \xFF"}),
            "window.__zindleNativeDone&&window.__zindleNativeDone(3,false,\"\")");
}

TEST(NativeReply, LogsOneLineWithTheCallTheKindAndTheOutcome) {
  EXPECT_EQ(native_log_text(7, NativeOp::click, {true, "clicked@10,20"}),
            "id=7 op=\"click\" -> true clicked@10,20");
  EXPECT_EQ(native_log_text(8, NativeOp::type, {false, "focus-lost"}),
            "id=8 op=\"type\" -> false focus-lost");
  EXPECT_EQ(native_log_text(9, NativeOp::key, {true, "key Tab"}),
            "id=9 op=\"key\" -> true key Tab");
}

// Input events as short words, for readable comparisons.
std::string word(const InputEvent& event) {
  // Overloaded call operators make one visitor covering each kind of input event.
  struct {
    std::string operator()(const FocusInput&) const { return "focus"; }
    std::string operator()(const MouseInput& m) const {
      const char* what = m.action == MouseAction::move    ? "move "
                         : m.action == MouseAction::press ? "press "
                                                          : "release ";
      // Prints a coordinate without trailing zeros: to_string's "200.700000" becomes "200.7", and
      // "300.000000" becomes "300".
      auto num = [](double v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (s.ends_with('.')) s.pop_back();
        return s;
      };
      return what + num(m.x) + "," + num(m.y);
    }
    std::string operator()(const KeyInput& k) const {
      return std::string(k.press ? "down " : "up ") + k.key + (k.shift ? " shift" : "");
    }
    std::string operator()(const TextInput& t) const { return "text " + t.text; }
  } visitor;
  return std::visit(visitor, event);
}

// Runs the app with pauses recorded instead of slept, the page's check answered by page_says, and
// one tab open on a jobs page.
struct NativeInputTest : AppFixture {
  std::mutex mu;
  std::vector<std::string> trace;  // pauses and the number of events before each
  std::function<void()> on_pause;  // runs at every pause, on the worker
  std::string tab;
  // The page's check before each press and key: its phase and the events made before it.
  std::vector<std::string> checks;
  // What the page's check answers for a phase; by default the target is where it was.
  std::function<std::optional<std::string>(const std::string& phase)> page_says =
      [](const std::string&) { return std::string(R"({"ok":true,"msg":"","text":"","type":""})"); };

  void SetUp() override {
    AppFixture::SetUp();
    // The check script for a press is told apart by the text "\"press\")" it contains. Each entry
    // pairs the phase with the count of input events made so far; for example, "press@2" comes
    // after focus and move.
    host.eval_answer = [this](const std::string& label, const std::string& script) {
      std::string phase = script.find("\"press\")") != std::string::npos ? "press" : "key";
      {
        std::lock_guard lock(mu);
        checks.push_back(phase + "@" + std::to_string(host.inputs(label).size()));
      }
      return page_says(phase);
    };
    // Recording instead of sleeping lets tests see the exact pacing and run without delay.
    // on_pause lets a test act between events.
    app.pause = [this](std::chrono::milliseconds d) {
      {
        std::lock_guard lock(mu);
        trace.push_back(std::to_string(d.count()) + "ms");
      }
      if (on_pause) on_pause();
    };
    // Opens the tab through the service page's open-tab hook, with the URL percent-encoded.
    tab = open_tab_at("https%3A%2F%2Fjobs.example%2Fapply");
  }

  std::string open_tab_at(const std::string& encoded_url) {
    EXPECT_FALSE(hook("main", service("action=open-tab&url=" + encoded_url)));
    return "web-" + std::to_string(app.tabs.next_id.load() - 1);
  }

  // The fill engine in the tab asks for native input on its channel; false when the tab has none.
  bool send(const std::string& label, const std::string& query) {
    return host.post_engine_message(label, "action=native&" + query);
  }
  // ... and waits for the answer before it asks again, as the page does.
  bool ask(const std::string& label, const std::string& query) {
    // Waiting for the workers keeps one request at a time, so events and pauses from two requests
    // never interleave.
    bool posted = send(label, query);
    app.workers.wait_idle();
    return posted;
  }

  // The replies evaluated in the tab, after every request has finished.
  std::vector<std::string> replies(const std::string& label) {
    app.workers.wait_idle();
    std::vector<std::string> out;
    // Only reply calls are kept from the engine's scripts.
    for (const auto& s : host.engine_scripts(label)) {
      if (s.starts_with("window.__zindleNativeDone")) out.push_back(s);
    }
    return out;
  }

  static std::string reply(uint64_t id, bool ok, const std::string& msg) {
    return native_reply_script(id, {ok, msg});
  }

  std::vector<std::string> events(const std::string& label) {
    std::vector<std::string> out;
    for (const auto& e : host.inputs(label)) out.push_back(word(e));
    return out;
  }

  std::vector<std::string> pauses() {
    std::lock_guard lock(mu);
    return trace;
  }
};

using Words = std::vector<std::string>;

TEST_F(NativeInputTest, AClickFocusesTheViewAndPressesThePrimaryButtonAtThePoint) {
  // The point is used as sent, but the reply prints it in whole numbers: "clicked@200,150".
  EXPECT_TRUE(ask(tab, "id=1&op=click&x=200.7&y=150.2&target_text=%E9%80%89%E6%8B%A9"));
  EXPECT_EQ(replies(tab), Words{reply(1, true, "clicked@200,150")});
  EXPECT_EQ(events(tab),
            (Words{"focus", "move 200.7,150.2", "press 200.7,150.2", "release 200.7,150.2"}));
  EXPECT_EQ(pauses(), (Words{"40ms", "60ms"}));
  // The view was asked for focus once, before the click.
  EXPECT_EQ(host.focus_requests, 1);
  // The answer goes to the fill engine's world only, and nothing to the strip's page.
  EXPECT_TRUE(host.scripts(tab).empty());
  EXPECT_TRUE(host.inputs("main").empty());
}

TEST_F(NativeInputTest, TypingSendsKeysWithShiftForCapitalsAndInsertsOtherCharactersAsText) {
  EXPECT_TRUE(ask(tab, "id=2&op=type&x=300&y=40#t=Ab3%E4%B8%AD"));
  // The count is four characters, although "中" is three bytes.
  EXPECT_EQ(replies(tab), Words{reply(2, true, "typed 4 chars")});
  EXPECT_EQ(events(tab), (Words{"focus", "move 300,40", "press 300,40", "release 300,40",
                                "down A shift", "up A shift", "down b", "up b", "down 3", "up 3",
                                "text 中"}));
  // The click, 250 ms for the input to take the focus, then 15 ms between down and up and 70 ms
  // after every character.
  EXPECT_EQ(pauses(), (Words{"40ms", "60ms", "250ms", "15ms", "70ms", "15ms", "70ms", "15ms",
                             "70ms", "70ms"}));
}

// A box that does not react to keys: after the focusing click, one check and the whole text in
// one event, without the pacing of keys.
TEST_F(NativeInputTest, TypingIntoABoxThatTakesNoKeysInsertsTheWholeTextAtOnce) {
  EXPECT_TRUE(ask(tab, "id=2&op=type&x=300&y=40&insert=1#t=Ab3%E4%B8%AD"));
  EXPECT_EQ(replies(tab), Words{reply(2, true, "typed 4 chars")});
  EXPECT_EQ(events(tab), (Words{"focus", "move 300,40", "press 300,40", "release 300,40", "text Ab3中"}));
  // One check before the press at event 2, and one key check at event 4 before the single text
  // event, not one per character.
  EXPECT_EQ(checks, (Words{"press@2", "key@4"}));
  EXPECT_EQ(pauses(), (Words{"40ms", "60ms", "250ms"}));
}

// A page once slid a third party's frame over the field when the notice appeared, and got the
// identity number typed into it; or a submit button, and got it pressed.
TEST_F(NativeInputTest, ThePagesCheckComesRightBeforeEachPressAndEachKey) {
  EXPECT_TRUE(ask(tab, "id=2&op=type&x=300&y=40#t=Ab%E4%B8%AD"));
  EXPECT_EQ(replies(tab), Words{reply(2, true, "typed 3 chars")});
  // A key check comes before each of the three characters, at events 4, 6 and 8, since each keyed
  // character adds a down and an up. "中" is checked even though it goes out as text.
  EXPECT_EQ(checks, (Words{"press@2", "key@4", "key@6", "key@8"}));
  // The check passes the id, the point and the phase to the page's function, and gives null when
  // the page defines none.
  EXPECT_EQ(host.result_scripts(tab).at(0),
            "window.__zindleNativeCheck?window.__zindleNativeCheck(2,300,40,\"press\"):null");
  EXPECT_TRUE(ask(tab, "id=3&op=key&key=Tab"));
  // A key request makes no click: its check sees nine events already, from the focusing click, two
  // characters of two events each and one text event.
  EXPECT_EQ(checks.back(), "key@9");
}

TEST_F(NativeInputTest, AFailedCheckStopsBeforeThePressOrTheNextKey) {
  struct Case {
    std::string query;
    std::string fails_at;  // the phase whose check fails, counted from 1
    std::string why;
    Words events;
  };
  // Phases are counted from 1. "press1" stops the click before its press. "key2" lets "a" through
  // and stops before "b". A lone key fails its only check before any event.
  const Case cases[] = {
      {"op=click&x=5&y=5", "press1", "target-covered", {"focus", "move 5,5"}},
      {"op=type&x=5&y=5#t=abc", "key2", "focus-moved",
       {"focus", "move 5,5", "press 5,5", "release 5,5", "down a", "up a"}},
      {"op=key&key=Escape", "key1", "focus-moved", {}},
  };
  uint64_t id = 10;
  std::string label;
  for (const auto& c : cases) {
    host.clear_scripts();
    std::map<std::string, int> seen;
    // seen counts the checks of each phase, so each case fails at exactly the one it names.
    page_says = [&](const std::string& phase) -> std::optional<std::string> {
      if (phase + std::to_string(++seen[phase]) != c.fails_at) {
        return R"({"ok":true,"msg":"","text":"","type":""})";
      }
      return R"({"ok":false,"msg":")" + c.why + R"(","text":"","type":""})";
    };
    // A new tab per case keeps each case's events apart.
    label = open_tab_at("https%3A%2F%2Fjobs.example%2F" + std::to_string(id));
    EXPECT_TRUE(ask(label, "id=" + std::to_string(id) + "&" + c.query));
    EXPECT_EQ(replies(label), Words{reply(id, false, c.why)}) << c.query;
    EXPECT_EQ(events(label), c.events) << c.query;
    ++id;
  }
  // A page without the check (or one that fails) stops everything.
  page_says = [](const std::string&) { return std::nullopt; };
  host.clear_scripts();
  EXPECT_TRUE(ask(label, "id=20&op=click&x=5&y=5"));
  // A missing answer from the page gives "target-check-failed".
  EXPECT_EQ(replies(label), Words{reply(20, false, "target-check-failed")});
}

TEST_F(NativeInputTest, TheSubmitGuardJudgesTheElementUnderThePointAtThePress) {
  // The page reports a submit element under the point, whatever harmless target text ("选择") the
  // engine sent.
  page_says = [](const std::string&) {
    return std::string(R"({"ok":true,"msg":"","text":"提交申请","type":"submit"})");
  };
  EXPECT_TRUE(ask(tab, "id=1&op=click&x=50&y=60&target_text=%E9%80%89%E6%8B%A9"));
  EXPECT_EQ(replies(tab), Words{reply(1, false, "blocked-submit")});
  // The request stops after the move, before any press.
  EXPECT_EQ(events(tab), (Words{"focus", "move 50,60"}));
}

TEST_F(NativeInputTest, KeysArePressedAndReleasedWithoutShift) {
  EXPECT_TRUE(ask(tab, "id=3&op=key&key=Tab"));
  // Enter runs only because enter_safe=1 is given.
  EXPECT_TRUE(ask(tab, "id=4&op=key&key=Enter&enter_safe=1"));
  EXPECT_EQ(replies(tab), (Words{reply(3, true, "key Tab"), reply(4, true, "key Enter")}));
  EXPECT_EQ(events(tab), (Words{"down Tab", "up Tab", "down Enter", "up Enter"}));
}

TEST_F(NativeInputTest, RefusedRequestsSendNoEventAtAll) {
  EXPECT_TRUE(ask(tab, "id=5&op=key&key=Enter"));
  EXPECT_TRUE(ask(tab, "id=6&op=click&x=10&y=10&target_text=%E6%8F%90%E4%BA%A4"));
  // A type request without a fragment has empty text and is refused as "bad-text".
  EXPECT_TRUE(ask(tab, "id=7&op=type&x=10&y=10"));
  EXPECT_EQ(replies(tab), (Words{reply(5, false, "blocked-enter"),
                                 reply(6, false, "blocked-submit"), reply(7, false, "bad-text")}));
  EXPECT_TRUE(events(tab).empty());
  // Refusals come before the view is focused, so no focus was asked for.
  EXPECT_EQ(host.focus_requests, 0);
}

TEST_F(NativeInputTest, ARequestFromATabThatIsNotActiveIsRefused) {
  std::string other = open_tab_at("https%3A%2F%2Fjobs.example%2Fother");
  // Opening the second tab makes it active, so requests from the first tab are refused.
  ASSERT_EQ(app.tabs.active, other);
  EXPECT_TRUE(ask(tab, "id=1&op=click&x=10&y=10"));
  EXPECT_EQ(replies(tab), Words{reply(1, false, "tab-not-active")});
  EXPECT_TRUE(events(tab).empty());
  EXPECT_TRUE(events(other).empty());
  EXPECT_EQ(host.focus_requests, 0);
}

TEST_F(NativeInputTest, ARequestThatDoesNotParseIsAnsweredAtOnceWithCallNumberZero) {
  // Any pause would mean that a worker ran the request.
  app.pause = [](std::chrono::milliseconds) { FAIL() << "no request should have run"; };
  // The request is parsed on the handler's thread and answered with call id 0, because "12x" reads
  // as no id.
  EXPECT_TRUE(send(tab, "id=12x&op=click&x=1&y=1"));
  // Answered before any worker could: no waiting for one here.
  EXPECT_EQ(host.engine_scripts(tab), Words{reply(0, false, "bad-id")});
  // Op and point errors are found after the id has read, so their replies carry it.
  EXPECT_TRUE(ask(tab, "id=13&op=hover"));
  EXPECT_TRUE(ask(tab, "id=14&op=click&x=1"));
  EXPECT_EQ(replies(tab), (Words{reply(0, false, "bad-id"), reply(13, false, "bad-op"),
                                 reply(14, false, "bad-point")}));
}

TEST_F(NativeInputTest, PointsAtTheEdgeOrOutsideTheViewAreRefused) {
  // The tab's view is 1280 x 798 CSS pixels under the strip.
  struct Case {
    double x, y;
    bool inside;
  };
  // Inside means x from 1 to 1279 and y from 1 to 797, inclusive. So 0.5, 1279.5, 0.99, 797.2 and
  // -5 are refused.
  const Case cases[] = {
      {0.5, 10, false}, {1, 10, true},    {1279, 10, true},   {1279.5, 10, false},
      {10, 0.99, false}, {10, 797, true}, {10, 797.2, false}, {-5, 10, false},
  };
  uint64_t id = 0;
  for (const auto& c : cases) {
    host.clear_scripts();
    // to_string writes six decimals, as in "x=0.500000", which the parser reads back exactly.
    std::string query = "id=" + std::to_string(++id) + "&op=click&x=" + std::to_string(c.x) +
                        "&y=" + std::to_string(c.y);
    EXPECT_TRUE(ask(tab, query));
    auto got = replies(tab);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].find("point-outside-view") == std::string::npos, c.inside) << got[0];
  }
  // Mouse events went out for the points inside only.
  size_t presses = 0;
  for (const auto& e : events(tab)) presses += e.starts_with("press ") ? 1 : 0;
  // Three of the eight points lie inside, and each gave one press.
  EXPECT_EQ(presses, 3u);
}

TEST_F(NativeInputTest, APointCoveredByAnotherViewIsRefused) {
  // Another view covers the area from (0,0) to (400,100), so (50,50) is under it and (50,150) is
  // not.
  host.cover(tab, {0, 0, 400, 100});
  EXPECT_TRUE(ask(tab, "id=1&op=click&x=50&y=50"));
  EXPECT_TRUE(ask(tab, "id=2&op=click&x=50&y=150"));
  EXPECT_EQ(replies(tab),
            (Words{reply(1, false, "point-not-on-webview"), reply(2, true, "clicked@50,150")}));
  // Both requests focus the view before their point is tested against covering views.
  EXPECT_EQ(events(tab),
            (Words{"focus", "focus", "move 50,150", "press 50,150", "release 50,150"}));
}

TEST_F(NativeInputTest, AWindowThatDoesNotComeToTheFrontStopsTheRequestAfterTwelvePolls) {
  // With the window neither active nor granted focus, every poll fails.
  host.window_active = false;
  host.focus_granted = false;
  EXPECT_TRUE(ask(tab, "id=1&op=click&x=50&y=50"));
  EXPECT_EQ(replies(tab), Words{reply(1, false, "window-not-front")});
  // Twelve polls of 50 ms each, then the refusal, with no input event made.
  EXPECT_EQ(pauses(), Words(12, "50ms"));
  EXPECT_TRUE(events(tab).empty());
}

TEST_F(NativeInputTest, SwitchingToAnotherWindowWhileTypingStopsAtTheNextEvent) {
  // The user switches away while the third character is being typed.
  on_pause = [this] {
    // The eighth pause is the 15 ms between "down c" and "up c", after 40, 60, 250 and two
    // 15-then-70 pairs, so "up c" is never sent.
    if (pauses().size() == 8) host.window_active = false;
  };
  EXPECT_TRUE(ask(tab, "id=1&op=type&x=20&y=20#t=abcdef"));
  EXPECT_EQ(replies(tab), Words{reply(1, false, "focus-lost")});
  Words got = events(tab);
  // The first four events are the focusing click.
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ(Words(got.begin() + 4, got.end()),
            (Words{"down a", "up a", "down b", "up b", "down c"}));
}

TEST_F(NativeInputTest, HostFailuresBecomeTheirMessages) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string query;
    std::string message;
  };
  // Each fake-host flag causes one host failure, and its message reaches the reply unchanged.
  const Case cases[] = {
      {"no mouse event can be made", [this] { host.events_made = false; },
       "op=click&x=10&y=10", "nsevent-null"},
      {"no key event can be made", [this] { host.events_made = false; }, "op=key&key=Tab",
       "nsevent-null"},
      {"the view cannot insert text", [this] { host.text_insertable = false; },
       "op=type&x=10&y=10#t=%E4%B8%AD", "unsupported-insertText"},
      {"the view is gone on the main thread", [this] { host.target_gone = true; },
       "op=key&key=Tab", "no-native-view"},
      {"the main thread cannot be reached", [this] { host.input_error = "the loop has ended"; },
       "op=key&key=Tab", "main-thread-hop-failed: the loop has ended"},
  };
  uint64_t id = 0;
  for (const auto& c : cases) {
    // The flags are reset for each case, so only that case's arranged failure applies.
    host.events_made = true;
    host.text_insertable = true;
    host.target_gone = false;
    host.input_error.reset();
    host.clear_scripts();
    c.arrange();
    EXPECT_TRUE(ask(tab, "id=" + std::to_string(++id) + "&" + c.query));
    EXPECT_EQ(replies(tab), Words{reply(id, false, c.message)}) << c.what;
  }
}

TEST_F(NativeInputTest, AMainThreadThatDoesNotRunTheEventWithinThreeSecondsTimesOut) {
  // The fake host never runs the input on the main thread, so the worker waits until its
  // three-second limit.
  host.hold_input = true;
  auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(ask(tab, "id=1&op=key&key=Tab"));
  EXPECT_EQ(replies(tab), Words{reply(1, false, "main-thread-timeout")});
  auto waited = std::chrono::steady_clock::now() - started;
  // The lower bound of 2900 ms leaves slack for timer rounding.
  EXPECT_GE(waited, std::chrono::milliseconds(2900));
  EXPECT_LT(waited, std::chrono::seconds(6));
}

TEST_F(NativeInputTest, WithoutTheWindowOrTheViewNothingIsSent) {
  NativeReq req;
  req.op = NativeOp::click;
  req.has_point = true;
  req.x = req.y = 10;
  // An unknown label finds no webview. After the window closes, a real tab gets "no-window".
  EXPECT_EQ(perform(app, "web-404", req), (NativeOutcome{false, "no-webview"}));
  host.close_window();
  EXPECT_EQ(perform(app, tab, req), (NativeOutcome{false, "no-window"}));
  EXPECT_EQ(host.focus_requests, 1);
}

TEST_F(NativeInputTest, EachRequestRunsOnAThreadOfItsOwnAndTheHandlerDoesNotWait) {
  std::mutex gate_mu;
  std::condition_variable gate;
  bool open = false;
  std::set<std::thread::id> threads;
  // Each request's first pause records its thread and blocks until the gate opens, so both
  // requests must be running at the same time.
  app.pause = [&](std::chrono::milliseconds) {
    std::unique_lock lock(gate_mu);
    threads.insert(std::this_thread::get_id());
    gate.notify_all();
    gate.wait(lock, [&] { return open; });
  };
  // Both handlers return while their requests wait inside their first pause.
  EXPECT_TRUE(send(tab, "id=1&op=click&x=10&y=10"));
  EXPECT_TRUE(send(tab, "id=2&op=click&x=20&y=20"));
  {
    std::unique_lock lock(gate_mu);
    ASSERT_TRUE(gate.wait_for(lock, std::chrono::seconds(5), [&] { return threads.size() == 2; }));
    // Neither request ran on the test's own thread, which posted both of them.
    EXPECT_FALSE(threads.count(std::this_thread::get_id()));
    open = true;
  }
  gate.notify_all();
  auto got = replies(tab);
  // The two workers can finish in either order.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (Words{reply(1, true, "clicked@10,10"), reply(2, true, "clicked@20,20")}));
}

TEST_F(NativeInputTest, EveryRunRequestWritesOneDiagnosticLine) {
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(ask(tab, "id=1&op=click&x=10&y=10"));
  EXPECT_TRUE(ask(tab, "id=2&op=key&key=Enter"));
  app.workers.wait_idle();
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[native] id=1 op=\"click\" -> true clicked@10,10\n"), std::string::npos)
      << err;
  // A request that precheck refuses is also logged, with its refusal message.
  EXPECT_NE(err.find("[native] id=2 op=\"key\" -> false blocked-enter\n"), std::string::npos)
      << err;
}

}  // namespace
}  // namespace zindle
