/*
 * Exercises the attachment bridge end to end against a fake host: the service's own pages upload
 * files in base64 pieces, list them and delete them, while the fill engine in a web tab asks for
 * metadata and file contents over its own channel. TransferTest opens an employer tab in SetUp,
 * and its helpers wrap each request kind. manage sends one hook request and parses the single
 * callback script recorded for the answering page. upload chains attach-begin, one attach-chunk
 * per piece and attach-commit. engine and get post to the engine channel tagged with the tab's
 * document token, and data_answers parses what that engine received, in order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "attach/store.h"
#include "attach/transfer.h"
#include "common/base64.h"
#include "common/hash.h"
#include "fixture.h"
#include "profile/profile_tab.h"
#include "attach/replies.h"
#include "sandbox.h"

namespace zindle {
namespace {

using nlohmann::json;
using namespace testing;
namespace fs = std::filesystem;

// The content that most uploads store; it carries non-ASCII UTF-8 bytes, so byte sizes and base64
// round trips are checked on more than plain ASCII.
const std::string PDF = "%PDF-1.4 résumé";

struct TransferTest : AppFixture {
  // Each test gets its own data directory; the assertion below stops data_dir from turning into a
  // path at the filesystem root when the temp directory could not be made.
  TempDir dir;
  std::string tab;  // a web tab on an employer's site, active

  void SetUp() override {
    AppFixture::SetUp();
    ASSERT_FALSE(dir.path.empty());
    host.data_dir = dir.path + "/com.zindle.desktop";
    // The employer tab is opened through the main page's open-tab action, like any other tab in
    // these tests.
    tab = open("https://jobs.example/apply");
  }

  std::string open(const std::string& url) {
    // hook returning false means the request was taken as a bridge call; the refused calls in
    // OtherSitesCannotManageTheStore return true instead.
    EXPECT_FALSE(hook("main", service("action=open-tab&url=" + percent_encode(url))));
    // The newest tab's label is derived from the counter, which is one past the id just used: if
    // next_id reads 3 after the open, the label is "web-2".
    std::string label = "web-" + std::to_string(app.tabs.next_id.load() - 1);
    // Records url as the tab's address in the fake host; the origin checks and consent questions
    // later in these tests depend on it.
    host.set_url(label, url);
    return label;
  }
  // A management request from the service's page in `label`; returns the reply it got in
  // `reply_label`, parsed.
  json manage(const std::string& query, const std::string& label = "main",
              const std::string& reply_label = "main") {
    // Cleared first so that exactly the replies to this one query are counted below.
    host.clear_scripts();
    // The profile page's requests are built by profile_request; every other label sends a service
    // URL.
    std::string url = label == PROFILE_LABEL ? profile_request(query) : service(query);
    EXPECT_FALSE(hook(label, url)) << query;
    auto scripts = host.scripts(reply_label);
    // Anything but exactly one reply is a failure, and the null returned makes later lookups in
    // the caller fail as well.
    if (scripts.size() != 1) {
      ADD_FAILURE() << query << ": " << scripts.size() << " replies";
      return nullptr;
    }
    return reply_of(scripts[0], "window.__zindleAttach&&window.__zindleAttach(");
  }
  // The JSON argument of a callback script, without its guard.
  static json reply_of(const std::string& guarded, const std::string& prefix) {
    // unguarded strips the document-token guard that wraps each script, which has the form
    // if(window.__zindleDoc==="token"){...}.
    const std::string script = unguarded(guarded);
    EXPECT_TRUE(script.starts_with(prefix)) << script.substr(0, 80);
    EXPECT_TRUE(script.ends_with(");")) << script.substr(script.size() - 10);
    // The JSON sits between the prefix and the trailing ");". For "f({\"ok\":true});" with prefix
    // "f(", the slice starts at offset 2 and drops the last 2 characters.
    return json::parse(script.substr(prefix.size(), script.size() - prefix.size() - 2));
  }
  // Uploads through the bridge in pieces of `piece` bytes; the stored id.
  std::string upload(const std::string& kind, const std::string& name, const std::string& data,
                     const std::string& extra = "", size_t piece = 1000) {
    // size is the byte count of the raw data, not of its base64. extra is appended as it stands,
    // so callers pass it already percent-encoded.
    json begun = manage("action=attach-begin&kind=" + kind + "&name=" + percent_encode(name) +
                        "&size=" + std::to_string(data.size()) + extra);
    EXPECT_EQ(begun["ok"], true) << begun.dump();
    std::string up = begun["up"];
    // seq counts from 0, one per piece. 600000 bytes in pieces of 200000 send seq 0, 1 and 2;
    // empty data sends no chunk at all.
    for (size_t off = 0, seq = 0; off < data.size(); off += piece, ++seq) {
      json sent = manage("action=attach-chunk&up=" + up + "&seq=" + std::to_string(seq) +
                         "&data=" + percent_encode(base64_encode(data.substr(off, piece))));
      EXPECT_TRUE(sent["ok"]);
      // Every accepted chunk gets the same fixed reply in the main page, with keys in sorted order
      // and list and up both null.
      EXPECT_EQ(
          unguarded(host.scripts("main").at(0)),
          attach_script(R"({"list":null,"msg":"ok","ok":true,"op":"attach-chunk","up":null})"));
    }
    json committed = manage("action=attach-commit&up=" + up);
    EXPECT_EQ(committed["ok"], true) << committed.dump();
    // The commit reply's up field holds the stored attachment's id, which is what callers keep.
    return committed["up"];
  }
  // What the tab's engine received for attach-get, parsed, from the `from`th script on.
  std::vector<json> data_answers(const std::string& label, size_t from = 0) {
    std::vector<json> out;
    auto scripts = host.engine_scripts(label);
    for (size_t i = from; i < scripts.size(); ++i) {
      // A script that only sets a new document's token is not an answer and has no callback
      // prefix, so it is skipped.
      if (scripts[i].starts_with("window.__zindleDoc=")) continue;  // a new document's token
      out.push_back(reply_of(scripts[i], "window.__zindleAttachData&&window.__zindleAttachData("));
    }
    return out;
  }
  // The fill engine in `label` asks on its own channel, naming the document it runs in.
  void engine(const std::string& label, const std::string& query) {
    // doc is appended only when the query does not name one already, so tests can send a wrong or
    // empty token on purpose.
    std::string named = query.find("doc=") == std::string::npos ? query + "&doc=" + token(label) : query;
    // post_engine_message returning true means the host delivered the message to the tab's engine
    // channel.
    EXPECT_TRUE(host.post_engine_message(label, named)) << label;
  }
  void get(const std::string& label, const std::string& query) {
    engine(label, "action=attach-get&" + query);
  }
  // Tabs become active through the main page; attach-get from an inactive tab is refused.
  void activate(const std::string& label) {
    EXPECT_FALSE(hook("main", service("action=activate-tab&label=" + label)));
  }
};

TEST_F(TransferTest, TheServicesPagesUploadListAndDeleteWithRepliesInTheirOwnPage) {
  // The note goes percent-encoded, as upload appends extra without encoding it.
  std::string id = upload("resume", "简历.pdf", PDF, "&note=" + percent_encode("中文版"));
  json list = manage("action=attach-list");
  ASSERT_EQ(list["list"].size(), 1u);
  json entry = list["list"][0];
  // Keys in alphabetical order, as written.
  const std::string raw = unguarded(host.scripts("main").at(0));
  EXPECT_TRUE(
      raw.starts_with(R"(window.__zindleAttach&&window.__zindleAttach({"list":[{"added":")"))
      << raw;
  EXPECT_NE(raw.find(R"("size":)" + std::to_string(PDF.size()) +
                     R"(}],"msg":"ok","ok":true,"op":"attach-list","up":null});)"),
            std::string::npos)
      << raw;
  // added is copied from the reply itself, so only its presence is checked here; every other field
  // is compared by value.
  EXPECT_EQ(entry, json({{"added", entry["added"]},
                         {"id", id},
                         {"kind", "resume"},
                         {"mime", "application/pdf"},
                         {"name", "简历.pdf"},
                         {"note", "中文版"},
                         {"sha256", sha256_hex(PDF)},
                         {"size", PDF.size()}}));
  EXPECT_EQ(list["msg"], "ok");
  EXPECT_EQ(list["op"], "attach-list");
  EXPECT_EQ(list["up"], nullptr);

  // The profile page and a tab showing the service are each answered in their own page.
  EXPECT_FALSE(hook("main", service("action=open-profile")));
  // Once the profile page is open, it is answered in its own page, and so is a tab showing the
  // service's address; the main page then receives nothing.
  EXPECT_EQ(manage("action=attach-list", PROFILE_LABEL, PROFILE_LABEL)["list"].size(), 1u);
  std::string service_tab = open("https://svc.example/attachments");
  EXPECT_EQ(manage("action=attach-list", service_tab, service_tab)["list"].size(), 1u);
  EXPECT_TRUE(host.scripts("main").empty());

  json deleted = manage("action=attach-delete&id=" + id);
  EXPECT_EQ(deleted.dump(), R"({"list":null,"msg":"ok","ok":true,"op":"attach-delete","up":null})");
  // Deleting the same id a second time fails with the not-found message, and op is still echoed.
  EXPECT_EQ(manage("action=attach-delete&id=" + id).dump(),
            R"({"list":null,"msg":"附件不存在","ok":false,"op":"attach-delete","up":null})");
  EXPECT_TRUE(manage("action=attach-list")["list"].empty());
}

TEST_F(TransferTest, OtherSitesCannotManageTheStore) {
  // Cleared so that any script run by the calls below would show up in the checks at the end.
  host.clear_scripts();
  // An employer's tab aiming at its own address and at the service's: neither runs.
  EXPECT_TRUE(hook(tab, "https://jobs.example/__desktop_hook__?action=attach-list"));
  EXPECT_TRUE(hook(tab, service("action=attach-list")));
  EXPECT_TRUE(hook(tab, service("action=attach-delete&id=x")));
  EXPECT_TRUE(host.scripts("main").empty());
  EXPECT_TRUE(host.scripts(tab).empty());
  EXPECT_TRUE(host.engine_scripts(tab).empty());
}

TEST_F(TransferTest, RequestFieldsAreReadAsThePagesSendThem) {
  struct Case {
    const char* text;
    uint64_t value;
  };
  // Only plain digits with at most one leading "+" parse. Empty text, a trailing letter, a minus
  // sign, spaces, a decimal point or a lone sign gives 0, as does any value above UINT64_MAX.
  // 18446744073709551616 is 2^64, one more than the largest value that is accepted.
  const Case cases[] = {{"12", 12},
                        {"+12", 12},
                        {"12abc", 0},
                        {"", 0},
                        {"-1", 0},
                        {"++1", 0},
                        {" 1", 0},
                        {"1.0", 0},
                        {"+", 0},
                        {"18446744073709551615", UINT64_MAX},
                        {"18446744073709551616", 0},
                        {"99999999999999999999", 0}};
  for (const auto& c : cases) EXPECT_EQ(decimal_or_zero(c.text), c.value) << c.text;

  // size=12abc begins an upload of 0 bytes: the first byte is too many.
  json begun = manage("action=attach-begin&kind=photo&name=a.jpg&size=12abc");
  ASSERT_EQ(begun["ok"], true);
  // %3D is the percent-encoded "=" padding of the chunk's base64.
  json sent =
      manage("action=attach-chunk&up=" + begun["up"].get<std::string>() + "&seq=0&data=QQ%3D%3D");
  EXPECT_EQ(sent["msg"], "文件太大（上限 5MB）");
  // An empty replace is a new attachment; base64's "+" arrives whole when percent-encoded.
  std::string jpg = "\xFF\xD8\xFF\xFB\xEF\xBE";  // base64 "/9j/+++" shape with a plus
  // Guards the premise: without a "+" in the encoding, the check on how "+" is carried would prove
  // nothing.
  ASSERT_NE(base64_encode(jpg).find('+'), std::string::npos);
  std::string note;
  // 35 characters, more than the 30 that are kept; the stored note must equal first_chars(note,
  // 30).
  for (int i = 0; i < 35; ++i) note += "备";
  std::string id = upload("photo", "证件照.jpg", jpg, "&replace=&note=" + percent_encode(note));
  auto entries = attach::read_index(host.data_dir).value();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].id, id);
  EXPECT_EQ(entries[0].sha256, sha256_hex(jpg));
  EXPECT_EQ(entries[0].note, attach::first_chars(note, 30));
  // A "+" left raw is a space after form decoding, and no base64.
  json again = manage("action=attach-begin&kind=photo&name=b.jpg&size=6");
  json raw = manage("action=attach-chunk&up=" + again["up"].get<std::string>() +
                    "&seq=0&data=" + base64_encode(jpg));
  EXPECT_EQ(raw["msg"], "分块数据不是合法 base64");

  json unknown = manage("action=attach-commit&up=nothing");
  EXPECT_EQ(
      unknown.dump(),
      R"({"list":null,"msg":"上传不存在或已结束","ok":false,"op":"attach-commit","up":null})");
  // With no data directory, requests are answered with this English message instead of touching
  // the store.
  host.data_dir = "";
  EXPECT_EQ(manage("action=attach-list")["msg"], "app data dir unavailable");
}

TEST_F(TransferTest, MetaListsSixKeysToTheTabsEngineOnly) {
  upload("resume", "cv.pdf", PDF);
  // A second entry with a note, so the metadata list has two items, in upload order.
  upload("photo", "p.png", "\x89PNG....", "&note=x");
  host.clear_scripts();
  engine(tab, "action=attach-meta");
  // Metadata goes only to the tab's engine and never into the page's own scripts.
  EXPECT_TRUE(host.scripts(tab).empty());
  auto scripts = host.engine_scripts(tab);
  ASSERT_EQ(scripts.size(), 1u);
  json meta = reply_of(scripts[0], "window.__zindleAttachMeta&&window.__zindleAttachMeta(");
  ASSERT_EQ(meta.size(), 2u);
  for (const auto& m : meta) {
    std::vector<std::string> keys;
    for (const auto& [k, v] : m.items()) keys.push_back(k);
    // Exactly these six keys, in this order; sha256 and added, which the list reply does carry,
    // are not given to the tab.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "kind", "mime", "name", "note", "size"}));
  }
  EXPECT_EQ(meta[1]["name"], "p.png");
  EXPECT_EQ(meta[1]["note"], "x");

  // A truncated index makes the metadata reply an object with an error field, whose text starts
  // with the corrupt-index message.
  write_text(host.data_dir + "/attachments/index.json", "{");
  host.clear_scripts();
  engine(tab, "action=attach-meta");
  json error = reply_of(host.engine_scripts(tab).at(0),
                        "window.__zindleAttachMeta&&window.__zindleAttachMeta(");
  EXPECT_TRUE(error["error"].get<std::string>().starts_with("附件索引损坏：")) << error.dump();
}

TEST_F(TransferTest, GetFailuresAnswerWithTheRequestsTag) {
  std::string id = upload("resume", "cv.pdf", PDF);
  std::string background = open("https://other.example/form");
  activate(tab);
  struct Case {
    std::string label;
    std::string query;
    std::string answer;
  };
  // Each failing case is answered once, echoing the req tag: the background tab is inactive, a
  // missing or empty id is refused, and an unknown id is not found. With no req given, the tag
  // comes back as "".
  const std::vector<Case> cases = {
      {background, "id=" + id + "&req=att1", R"({"msg":"标签未激活","ok":false,"req":"att1"})"},
      {tab, "req=att2", R"({"msg":"缺少 id","ok":false,"req":"att2"})"},
      {tab, "id=", R"({"msg":"缺少 id","ok":false,"req":""})"},
      {tab, "id=0123&req=att3", R"({"msg":"附件不存在","ok":false,"req":"att3"})"},
  };
  for (const auto& c : cases) {
    host.clear_scripts();
    get(c.label, c.query);
    auto answers = data_answers(c.label);
    ASSERT_EQ(answers.size(), 1u) << c.query;
    EXPECT_EQ(answers[0].dump(), c.answer);
  }
  // A kind the store does not know (an index edited by hand) is not read.
  auto entries = attach::read_index(host.data_dir).value();
  // The index is edited by hand to give the entry an unknown kind. The read is refused before any
  // question is put to the user.
  entries[0].kind = "video";
  ASSERT_TRUE(attach::write_index(host.data_dir, entries).ok());
  host.clear_scripts();
  get(tab, "id=" + id + "&req=att4");
  EXPECT_EQ(data_answers(tab).at(0).dump(), R"({"msg":"附件类型不可读","ok":false,"req":"att4"})");
  EXPECT_TRUE(host.questions().empty());
}

TEST_F(TransferTest, NoPieceLeavesBeforeTheUserAllowsThisSiteThisFile) {
  std::string cv = upload("resume", "我的简历.pdf", PDF);
  std::string photo = upload("photo", "证件照.jpg", "\xFF\xD8\xFF\xE0");
  activate(tab);
  host.clear_scripts();

  // The page itself cannot ask: a hook frame with the engine's request runs nothing.
  EXPECT_FALSE(hook(tab, "https://jobs.example/__desktop_hook__?action=attach-get&id=" + cv));
  EXPECT_TRUE(host.questions().empty());
  EXPECT_TRUE(host.engine_scripts(tab).empty());

  get(tab, "id=" + cv + "&req=att1");
  ASSERT_EQ(host.open_questions(), 1u);
  Question q = host.questions().back();
  EXPECT_EQ(q.title, "允许网站读取附件？");
  // The question names the requesting origin and the file's name together with its kind.
  EXPECT_NE(q.text.find("「https://jobs.example」"), std::string::npos) << q.text;
  EXPECT_NE(q.text.find("「我的简历.pdf」（简历）"), std::string::npos) << q.text;
  EXPECT_EQ(q.accept, "允许");
  EXPECT_EQ(q.refuse, "不允许");
  // Only the notice that the answer waits for the user, so the page keeps waiting.
  EXPECT_EQ(data_answers(tab).size(), 1u);
  EXPECT_EQ(data_answers(tab)[0].dump(), R"({"asking":true,"req":"att1"})");

  // Refusing sends the not-allowed answer with the waiting request's tag.
  ASSERT_TRUE(host.answer(false));
  EXPECT_EQ(data_answers(tab).back().dump(), R"({"msg":"用户未允许读取","ok":false,"req":"att1"})");

  // A refusal stands for that site and file: asked again, the page is refused without a
  // question, until the next fill starts on that site.
  get(tab, "id=" + cv + "&req=att1b");
  EXPECT_EQ(host.questions().size(), 1u);
  EXPECT_EQ(data_answers(tab).back().dump(), R"({"msg":"用户未允许读取","ok":false,"req":"att1b"})");
  // fill-start clears the remembered refusal for this site, so the next read asks again.
  engine(tab, "action=fill-start");
  // Answers are read from mark on, so earlier replies do not count against the two expected here:
  // the asking notice and the single piece.
  size_t mark = host.engine_scripts(tab).size();
  get(tab, "id=" + cv + "&req=att2");
  EXPECT_EQ(host.questions().size(), 2u);
  ASSERT_TRUE(host.answer(true));
  auto answers = data_answers(tab, mark);
  ASSERT_EQ(answers.size(), 2u);
  // A file that fits in one piece arrives as seq 0 with last true, along with its name and mime.
  EXPECT_EQ(answers[1].dump(), json({{"b64", base64_encode(PDF)},
                                     {"last", true},
                                     {"mime", "application/pdf"},
                                     {"name", "我的简历.pdf"},
                                     {"req", "att2"},
                                     {"seq", 0}})
                                   .dump());

  // The same site and file: no question. Another file, or another site: asked.
  size_t asked = host.questions().size();
  mark = host.engine_scripts(tab).size();
  get(tab, "id=" + cv + "&req=att3");
  EXPECT_EQ(host.questions().size(), asked);
  EXPECT_EQ(data_answers(tab, mark).at(0)["req"], "att3");
  get(tab, "id=" + photo + "&req=att4");
  EXPECT_EQ(host.questions().size(), asked + 1);
  ASSERT_TRUE(host.answer(false));
  // Permission is kept per origin and file: a new origin asks again even for a file that was
  // already allowed elsewhere.
  std::string other = open("https://another.example/apply");
  get(other, "id=" + cv + "&req=att5");
  EXPECT_EQ(host.questions().size(), asked + 2);
  EXPECT_NE(host.questions().back().text.find("「https://another.example」"), std::string::npos);
  ASSERT_TRUE(host.answer(true));
  EXPECT_EQ(data_answers(other).back()["b64"], base64_encode(PDF));
}

TEST_F(TransferTest, WhileTheUserDecidesOtherRequestsGoOnAndTheTabsOwnKeepTheirOrder) {
  // 600000 bytes starting with the PDF signature, uploaded in 200000-byte pieces. At 262144 bytes
  // per read piece it comes back as 262144 + 262144 + 75712, so seq 0 to 2.
  std::string big(600000, 'x');
  big.replace(0, 4, "%PDF");
  std::string cv = upload("resume", "cv.pdf", big, "", 200000);
  std::string second = upload("resume", "cv2.pdf", PDF);
  activate(tab);
  host.clear_scripts();

  get(tab, "id=" + cv + "&req=att1");
  get(tab, "id=" + second + "&req=att2");
  get(tab, "id=" + cv + "&req=att3");
  // Three reads wait behind a single open question; each is first told that the answer waits for
  // the user.
  EXPECT_EQ(host.open_questions(), 1u);  // one question at a time per tab
  // Meanwhile the main page and other tabs are served.
  std::string other = open("https://other.example/");
  // Another tab's metadata request is answered while this tab's question is still open.
  engine(other, "action=attach-meta");
  auto answered = host.engine_scripts(other);
  EXPECT_EQ(std::count_if(answered.begin(), answered.end(),
                          [](const std::string& s) { return s.find("__zindleAttachMeta(") != std::string::npos; }),
            1);
  // The tab is made active again before the answers are given, since the other tab was opened in
  // between.
  activate(tab);

  ASSERT_TRUE(host.answer(true));  // cv: its pieces; then cv2 is asked
  EXPECT_EQ(host.open_questions(), 1u);
  // The second answer covers cv2. att3 asks for cv, which is allowed by now, so it is served
  // without a third question.
  ASSERT_TRUE(host.answer(true));  // cv2: its piece; then cv again, allowed by now
  EXPECT_EQ(host.open_questions(), 0u);
  std::vector<std::string> seen;
  for (const auto& a : data_answers(tab)) {
    std::string what = a["req"].get<std::string>();
    if (a.contains("asking")) {
      what += " asking";
    } else {
      what += " " + std::to_string(a["seq"].get<int>()) + (a["last"] == true ? " last" : "");
    }
    seen.push_back(what);
  }
  // All three notices come first. After that, the requests are served strictly in arrival order,
  // each with its pieces in seq order.
  EXPECT_EQ(seen, (std::vector<std::string>{"att1 asking", "att2 asking", "att3 asking", "att1 0",
                                            "att1 1", "att1 2 last", "att2 0 last", "att3 0",
                                            "att3 1", "att3 2 last"}));
  std::string joined;
  for (const auto& a : data_answers(tab)) {
    // The pieces of att1, decoded and joined, must give back the original bytes exactly.
    if (a["req"] == "att1" && a.contains("b64"))
      joined += base64_decode(a["b64"].get<std::string>()).value();
  }
  EXPECT_EQ(joined, big);
}

TEST_F(TransferTest, AnAnswerForASiteTheTabHasLeftReachesNobody) {
  std::string cv = upload("resume", "cv.pdf", PDF);
  activate(tab);
  host.clear_scripts();
  get(tab, "id=" + cv + "&req=att1");
  // The tab moves to another site before the user answers. The grant is still recorded, but
  // nothing is sent, because the tab no longer shows the origin that asked.
  host.set_url(tab, "https://elsewhere.example/");
  ASSERT_TRUE(host.answer(true));
  EXPECT_EQ(data_answers(tab).size(), 1u);  // only the notice sent before the dialog

  // The tab closed while the dialog was open.
  host.set_url(tab, "https://jobs.example/apply");
  get(tab, "id=" + cv + "&req=att2");  // allowed above for jobs.example: no question
  EXPECT_EQ(data_answers(tab).back()["req"], "att2");
  std::string other = open("https://other.example/");
  get(other, "id=" + cv + "&req=att3");
  // Closing the tab while its question is open, then answering, leaves no waiting entry for it.
  EXPECT_FALSE(hook("main", service("action=close-tab&label=" + other)));
  ASSERT_TRUE(host.answer(true));
  EXPECT_EQ(app.attach_consent.waiting.count(other), 0u);

  // The window closed: the open dialog answers no, and nothing waits any more.
  std::string third = open("https://third.example/");
  get(third, "id=" + cv + "&req=att4");
  EXPECT_EQ(app.attach_consent.waiting.count(third), 1u);
  // Closing the window answers the open question with no and empties every waiting entry.
  host.close_window();
  EXPECT_EQ(host.open_questions(), 0u);
  EXPECT_TRUE(app.attach_consent.waiting.empty());
}

// A page that sends itself elsewhere (through a redirect to a host that never answers, say)
// while its read waits, or a document that never held the token: nothing reaches anyone.
TEST_F(TransferTest, AReadIsAnsweredOnlyInTheDocumentThatAskedAndNeverWhileALoadIsUnderWay) {
  std::string cv = upload("resume", "cv.pdf", PDF);
  activate(tab);
  host.clear_scripts();
  const std::string asking = token(tab);

  // An empty token and a token of 32 zeros both differ from the tab's token; neither a read nor a
  // metadata request is answered, and no question is asked.
  for (const std::string& wrong : {std::string("doc="), "doc=" + std::string(32, '0')}) {
    get(tab, "id=" + cv + "&req=att0&" + wrong);
    engine(tab, "action=attach-meta&" + wrong);
  }
  EXPECT_TRUE(host.engine_scripts(tab).empty());
  EXPECT_TRUE(host.questions().empty());

  // While a load is under way, a read is refused at once with the navigating message, without
  // asking.
  host.start_load(tab);
  get(tab, "id=" + cv + "&req=att1");
  EXPECT_TRUE(host.questions().empty());
  EXPECT_EQ(data_answers(tab).at(0).dump(), R"({"msg":"页面正在跳转","ok":false,"req":"att1"})");
  host.abandon_load(tab);

  get(tab, "id=" + cv + "&req=att2");
  ASSERT_EQ(host.open_questions(), 1u);
  // The tab starts loading while the question is open, so the grant delivers nothing; the last
  // answer stays the asking notice.
  host.start_load(tab);  // the page navigates itself while the dialog is open
  ASSERT_TRUE(host.answer(true));
  host.abandon_load(tab);
  EXPECT_EQ(data_answers(tab).back().dump(), R"({"asking":true,"req":"att2"})");

  // Allowed now, the same document gets the file; every answer runs only where its token is.
  get(tab, "id=" + cv + "&req=att3");
  auto scripts = host.engine_scripts(tab);
  ASSERT_FALSE(scripts.empty());
  for (const auto& script : scripts) {
    // Every script sent to the engine is wrapped in a check against the token of the document that
    // asked.
    EXPECT_TRUE(script.starts_with("if(window.__zindleDoc===\"" + asking + "\"){")) << script.substr(0, 60);
  }
  EXPECT_EQ(data_answers(tab).back()["b64"], base64_encode(PDF));
}

TEST_F(TransferTest, ConsentIsForTheExactOriginNotTheHost) {
  std::string cv = upload("resume", "cv.pdf", PDF);
  activate(tab);
  get(tab, "id=" + cv + "&req=a");
  ASSERT_TRUE(host.answer(true));
  // The same host with a different scheme, or a different port, is a different origin and is asked
  // again.
  for (const std::string origin : {"http://jobs.example", "https://jobs.example:8443"}) {
    std::string other = open(origin + "/apply");
    size_t asked = host.questions().size();
    get(other, "id=" + cv + "&req=b");
    ASSERT_EQ(host.questions().size(), asked + 1) << origin;
    EXPECT_NE(host.questions().back().text.find("「" + origin + "」"), std::string::npos)
        << host.questions().back().text;
    ASSERT_TRUE(host.answer(false));
  }
}

TEST_F(TransferTest, PiecesSplitAtTheirSizeAndAnEmptyFileIsOnePiece) {
  struct Case {
    size_t size;
    std::vector<size_t> decoded;
  };
  // Read pieces hold 262144 bytes of decoded data: 262144 bytes make one piece, 262145 make 262144
  // + 1, and an empty file is still one empty piece.
  const Case cases[] = {{262144, {262144}}, {262145, {262144, 1}}, {0, {0}}};
  activate(tab);
  for (const auto& c : cases) {
    std::string id;
    if (c.size) {
      std::string data(c.size, 'p');
      data.replace(0, 4, "%PDF");
      id = upload("resume", "r.pdf", data, "", 131072);
    } else {
      // The empty file is written into the index and onto disk directly instead of going through
      // upload.
      auto entries = attach::read_index(host.data_dir).value();
      id = attach::new_id();
      entries.push_back({id, "resume", "empty.pdf", 0, sha256_hex(""), "application/pdf", "", ""});
      ASSERT_TRUE(attach::write_index(host.data_dir, entries).ok());
      write_text(host.data_dir + "/attachments/" + id + ".pdf", "");
    }
    size_t mark = host.engine_scripts(tab).size();
    get(tab, "id=" + id + "&req=r");
    // Each case stores a new id, so a question is expected; it is answered only if one is open.
    if (host.open_questions()) host.answer(true);
    std::vector<size_t> decoded;
    std::vector<json> answers = data_answers(tab, mark);
    for (const auto& a : answers) {
      if (a.contains("asking")) continue;
      decoded.push_back(base64_decode(a["b64"].get<std::string>())->size());
      // last is true only on the final piece, and seq counts from 0. For 262145 bytes this gives
      // seq 0 not last, then seq 1 last.
      EXPECT_EQ(a["last"], decoded.size() == c.decoded.size());
      EXPECT_EQ(a["seq"], decoded.size() - 1);
    }
    EXPECT_EQ(decoded, c.decoded) << c.size;
  }
}

TEST_F(TransferTest, LineSeparatorsInNamesReachThePageEscaped) {
  const std::string name = "a\u2028b\u2029.pdf";
  upload("resume", name, PDF, "&note=" + percent_encode("x\u2028"));
  manage("action=attach-list");
  const std::string listed = host.scripts("main").at(0);
  host.clear_scripts();
  engine(tab, "action=attach-meta");
  const std::string meta = host.engine_scripts(tab).at(0);
  for (const std::string& script : {listed, meta}) {
    EXPECT_EQ(script.find("\u2028"), std::string::npos);  // the raw characters
    EXPECT_EQ(script.find("\u2029"), std::string::npos);
    EXPECT_NE(script.find(R"("a\u2028b\u2029.pdf")"), std::string::npos) << script;
    EXPECT_NE(script.find(R"("x\u2028")"), std::string::npos) << script;
  }
  auto entries = attach::read_index(host.data_dir).value();
  EXPECT_EQ(entries[0].name, name);
}

TEST_F(TransferTest, StartUpClearsTheStoresLeftovers) {
  upload("resume", "cv.pdf", PDF);
  // An upload begun and never committed, so the store has a leftover to clear.
  json begun = manage("action=attach-begin&kind=photo&name=a.jpg&size=3");
  ASSERT_EQ(begun["ok"], true);
  FakeHost next_host;
  next_host.data_dir = host.data_dir;
  // A second App starting on the same data directory runs setup, which leaves no .tmp- files
  // behind.
  App next(next_host, test_config());
  ASSERT_TRUE(setup(next, std::nullopt).ok);
  auto names = dir_entries(host.data_dir + "/attachments");
  // Only the committed file's content and the index remain.
  EXPECT_EQ(names.size(), 2u);  // the content file and the index
  for (const auto& n : names) EXPECT_EQ(n.find(".tmp-"), std::string::npos) << n;
}

}  // namespace
}  // namespace zindle
