/*
 * Tests of the attachment store under <base>/attachments. begin checks kind, extension and size
 * and opens an upload backed by a .tmp-<upload id> file, chunk appends base64 pieces in sequence,
 * and commit checks size and content signature, puts the file in place as <id>.<ext> and records
 * the entry in index.json. read_index, write_index, delete_attachment, read_b64_chunks and
 * remove_leftovers work on the same directory, and every failure comes back as a Result error
 * message. Several tests cut writes with RLIMIT_FSIZE, in this process or in a forked child, to
 * show the files and the index stay whole when a write fails or the writer dies part-way.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <set>

#include "attach/store.h"
#include "common/base64.h"
#include "common/hash.h"
#include "sandbox.h"

namespace zindle::attach {
namespace {

using namespace zindle::testing;
namespace fs = std::filesystem;

// The kinds' caps are 5, 10 and 20 of these, as the first test's cases show.
constexpr uint64_t MIB = 1024 * 1024;

// Content that passes the signature check of its extension, `size` bytes long.
std::string content(std::string_view ext, size_t size) {
  // Any extension not named here, such as jpg or jpeg, gets the last head.
  std::string head = ext == "png"    ? "\x89PNG"
                     : ext == "pdf"  ? "%PDF"
                     : ext == "doc"  ? "\xD0\xCF\x11\xE0"
                     : ext == "docx" ? "PK\x03\x04"
                                     : "\xFF\xD8\xFF";
  // A size below the head's length cuts the head too, so such content carries no whole signature.
  std::string out = head.substr(0, size);
  // Filler counted from the absolute position: the same size always gives the same bytes.
  for (size_t i = out.size(); i < size; ++i) out.push_back(static_cast<char>('a' + i % 26));
  return out;
}

// Whether every character of the text fits the pattern's at the same place: '9' a digit, 'x' a
// lower-case hexadecimal digit, anything else itself.
bool shaped(const std::string& text, const std::string& pattern) {
  // A length mismatch fails at once, so a pattern also fixes the text's length.
  if (text.size() != pattern.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    bool fits = pattern[i] == '9'   ? (c >= '0' && c <= '9')
                : pattern[i] == 'x' ? ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))
                                    : c == pattern[i];
    if (!fits) return false;
  }
  return true;
}

// Cuts writes to regular files at `bytes` for as long as it lives; a write beyond fails with
// EFBIG instead of killing the process.
struct FileSizeLimit {
  // The limit and the SIGXFSZ handler in place before, both put back by the destructor.
  struct rlimit saved {};
  void (*old_handler)(int) = nullptr;
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved);
    // Ignored first: with the default action the kernel would kill the process as soon as a write
    // crossed the limit.
    old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit changes; the hard one stays, so the destructor may raise it again.
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);
  }
};

struct StoreTest : ::testing::Test {
  TempDir dir;
  std::string base;
  std::string store;

  // base is the app's data directory inside a fresh temporary directory; store is where the store
  // keeps its files.
  void SetUp() override {
    ASSERT_FALSE(dir.path.empty());
    base = dir.path + "/com.zindle.desktop";
    store = base + "/attachments";
  }

  // A whole upload of `data` in pieces of `piece` bytes; the stored id or the first failure.
  Result<std::string> upload(const std::string& kind, const std::string& name,
                             const std::string& data, const std::string& note = "",
                             std::optional<std::string> replace = std::nullopt,
                             size_t piece = 4096) {
    // Sequence numbers start at 0 and rise by one per piece of at most `piece` bytes; 9000 bytes
    // go as 4096, 4096 and 808. Empty data sends no piece and commits at once. The first failing
    // piece stops the upload and its error is returned.
    auto up = begin(base, kind, name, data.size(), note, replace);
    if (!up.ok()) return up;
    for (size_t off = 0, seq = 0; off < data.size(); off += piece, ++seq) {
      auto sent = chunk(up.value(), seq, base64_encode(std::string_view(data).substr(off, piece)));
      if (!sent.ok()) return fail(sent.error());
    }
    return commit(base, up.value());
  }
  // A failed read is recorded as a test failure and gives an empty list, so the caller can go on.
  std::vector<AttachEntry> index() {
    auto entries = read_index(base);
    EXPECT_TRUE(entries.ok()) << entries.error();
    return entries.ok() ? entries.value() : std::vector<AttachEntry>{};
  }
  // Sorted, so lists compare the same whatever the directory's order; no store reads as no files.
  std::vector<std::string> files() {
    if (!fs::exists(store)) return {};
    auto names = dir_entries(store);
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string temp_of(const std::string& up) { return store + "/.tmp-" + up; }
};

TEST_F(StoreTest, BeginChecksKindExtensionAndSizeAndLeavesNothingWhenItFails) {
  struct Case {
    const char* kind;
    std::string name;
    uint64_t size;
    const char* error;  // nullptr: begins
  };
  // Caps are inclusive: 5 MiB passes and one byte more fails. Extensions ignore case, and a name
  // with no dot is all extension. The last case is a plain success after the failures.
  const Case cases[] = {
      {"photo", "证件照.jpg", 5 * MIB, nullptr},
      {"photo", "photo.JPG", 1, nullptr},
      {"life", "x.jpeg", 1, nullptr},
      {"life", "x.png", 5 * MIB + 1, "文件太大（上限 5MB）"},
      {"cert", "c.pdf", 10 * MIB, nullptr},
      {"cert", "c.png", 10 * MIB + 1, "文件太大（上限 10MB）"},
      {"resume", "cv.docx", 20 * MIB, nullptr},
      {"resume", "cv.doc", 20 * MIB + 1, "文件太大（上限 20MB）"},
      {"resume", "pdf", 1, nullptr},  // no dot: the whole name is the extension
      {"resume", "cv.jpg", 1, "格式不支持"},
      {"photo", "a.pdf", 1, "格式不支持"},
      {"cert", "a.doc", 1, "格式不支持"},
      {"Photo", "a.jpg", 1, "格式不支持"},  // kinds are exact
      {"video", "a.jpg", 1, "格式不支持"},
      {"resume", "/\\\x01", 1, "格式不支持"},  // nothing left of the name
      {"photo", "a.jpg", 1, nullptr},
  };
  for (const auto& c : cases) {
    auto before = files();
    auto up = begin(base, c.kind, c.name, c.size, "", std::nullopt);
    // A failed begin leaves the directory as it found it. A successful one gives a 32-character id
    // and an empty 0600 temporary file in a 0700 store.
    if (c.error) {
      ASSERT_FALSE(up.ok()) << c.name;
      EXPECT_EQ(up.error(), c.error) << c.kind << " " << c.name;
      EXPECT_EQ(files(), before) << c.name;
    } else {
      ASSERT_TRUE(up.ok()) << c.name << ": " << up.error();
      EXPECT_EQ(up.value().size(), 32u);
      EXPECT_EQ(read_text(temp_of(up.value())), "");
      EXPECT_EQ(mode_of(temp_of(up.value())), 0600u);
      EXPECT_EQ(mode_of(store), 0700u);
    }
  }
  // Beginning uploads writes no index.
  EXPECT_FALSE(fs::exists(store + "/index.json"));
}

TEST_F(StoreTest, NamesAreSanitizedAndNamesAndNotesCutInCharacters) {
  // Slashes, backslashes, C0 controls and DEL are dropped.
  EXPECT_EQ(sanitize_name("a/b\\c\x01\x1f\x7f.pdf"), "abc.pdf");
  EXPECT_EQ(sanitize_name("x\u0085\u009f\u00a0y"), "x\u00a0y");    // C1 controls go, NBSP stays
  EXPECT_EQ(sanitize_name(" 简历 .pdf "), " 简历 .pdf ");          // nothing is trimmed
  EXPECT_EQ(sanitize_name("a\xff\xc3.pdf"), "a\uFFFD\uFFFD.pdf");  // not UTF-8
  std::string long_name;
  for (int i = 0; i < 150; ++i) long_name += "名";
  std::string hundred;
  for (int i = 0; i < 100; ++i) hundred += "名";
  // 150 characters of 450 bytes become 100 characters: the cap counts characters. The dropped '/'
  // is not counted among them.
  EXPECT_EQ(sanitize_name(long_name), hundred);
  EXPECT_EQ(sanitize_name("/" + long_name), hundred);  // dropped characters do not count

  std::string note;
  for (int i = 0; i < 40; ++i) note += "注";
  // Of a 150-character name the first 100 are kept, here up to the end of ".pdf".
  auto id = upload("resume", std::string(96, 'n') + ".pdf" + std::string(50, 'z'),
                   content("pdf", 10), note);
  ASSERT_TRUE(id.ok()) << id.error();
  AttachEntry stored = index().at(0);
  EXPECT_EQ(stored.name, std::string(96, 'n') + ".pdf");
  EXPECT_EQ(stored.note, first_chars(note, 30));
  EXPECT_EQ(stored.note.size(), 30u * 3);
  // Here the cut leaves no extension the kind allows.
  EXPECT_EQ(begin(base, "resume", std::string(146, 'n') + ".pdf", 10, "", std::nullopt).error(),
            "格式不支持");
}

TEST_F(StoreTest, ChunksMustBeStrictBase64AndABadOneCanBeSentAgain) {
  // Declared 6 bytes. The accepted pieces carry 3, 2, 0 and 1 bytes.
  auto up = begin(base, "resume", "a.pdf", 6, "", std::nullopt);
  ASSERT_TRUE(up.ok());
  struct Case {
    const char* data;
    bool ok;
  };
  // Refused: padding in the middle, a length not a multiple of four, white space, a newline, the
  // URL-safe alphabet, all padding, and padding after a full group.
  const Case cases[] = {
      {"QUJD", true},  // ABC
      {"QQ=A", false}, {"QUJ", false},  {"QU J", false},     {"QUJD\n", false}, {"QUJ-", false},
      {"====", false}, {"A===", false}, {"QUJD====", false}, {"QUI=", true},  // AB
      {"", true},      // no bytes, still a piece
      {"QQ==", true},  // A
  };
  uint64_t seq = 0;
  for (const auto& c : cases) {
    auto sent = chunk(up.value(), seq, c.data);
    EXPECT_EQ(sent.ok(), c.ok) << c.data;
    // A refused piece neither uses up its sequence number nor ends the upload: the next good piece
    // goes under the same number.
    if (sent.ok()) {
      ++seq;
    } else {
      EXPECT_EQ(sent.error(), "分块数据不是合法 base64") << c.data;
    }
  }
  EXPECT_EQ(read_text(temp_of(up.value())), "ABCABA");
  // The empty piece still counted: four pieces were accepted.
  EXPECT_EQ(seq, 4u);

  // Decoding empty text gives an empty string, not nullopt; encoding uses '/' and '=' padding.
  EXPECT_EQ(base64_decode("QUJD").value_or("?"), "ABC");
  EXPECT_EQ(base64_decode("").value_or("?"), "");
  EXPECT_EQ(base64_encode(std::string("\xff\xfe", 2)), "//4=");
}

TEST_F(StoreTest, AChunkOutOfSequenceOrBeyondTheSizeEndsTheUpload) {
  // Pieces 0 and 1 hold 6 of the 9 declared bytes. Skipping to 3 names the expected 2 and, unlike
  // bad base64, ends the upload: its temporary file goes, and both a later piece and a commit find
  // no upload.
  auto up = begin(base, "photo", "a.jpg", 9, "", std::nullopt);
  ASSERT_TRUE(up.ok());
  EXPECT_TRUE(chunk(up.value(), 0, "QUJD").ok());
  EXPECT_TRUE(chunk(up.value(), 1, "QUJD").ok());
  auto skipped = chunk(up.value(), 3, "QUJD");
  ASSERT_FALSE(skipped.ok());
  EXPECT_EQ(skipped.error(), "分块序号不连续（期望 2）");
  EXPECT_FALSE(fs::exists(temp_of(up.value())));
  EXPECT_EQ(chunk(up.value(), 2, "QUJD").error(), "上传不存在或已结束");
  EXPECT_EQ(commit(base, up.value()).error(), "上传不存在或已结束");

  // Declared 0: any byte is too many; and nothing is shorter than every signature.
  auto empty = begin(base, "photo", "a.jpg", 0, "", std::nullopt);
  // With 0 declared, one byte is already too many, yet the message names the kind's cap.
  auto too_big = chunk(empty.value(), 0, "QQ==");
  EXPECT_EQ(too_big.error(), "文件太大（上限 5MB）");
  EXPECT_FALSE(fs::exists(temp_of(empty.value())));
  auto nothing = begin(base, "photo", "a.jpg", 0, "", std::nullopt);
  // An empty upload fails at commit on its signature, since no content is shorter than a
  // signature.
  EXPECT_EQ(commit(base, nothing.value()).error(), "文件内容与扩展名不符");

  // More than declared, in the second piece.
  auto over = begin(base, "cert", "c.pdf", 4, "", std::nullopt);
  EXPECT_TRUE(chunk(over.value(), 0, "QUJD").ok());
  // 3 + 3 bytes against 4 declared: the second piece ends the upload.
  EXPECT_EQ(chunk(over.value(), 1, "QUJD").error(), "文件太大（上限 10MB）");
  EXPECT_EQ(chunk(over.value(), 1, "QQ==").error(), "上传不存在或已结束");
  // No entry and no file: every failed upload above, including the failed commit, removed its
  // temporary file.
  EXPECT_TRUE(index().empty());
  EXPECT_EQ(files(), std::vector<std::string>{});
}

TEST_F(StoreTest, AChunkThatCannotBeWrittenLeavesTheUploadToBeSentAgain) {
  // 40000 bytes in two pieces of 20000; the limit of 30000 cuts the second part-way.
  const std::string data = content("pdf", 40000);
  auto up = begin(base, "resume", "a.pdf", data.size(), "", std::nullopt);
  ASSERT_TRUE(chunk(up.value(), 0, base64_encode(data.substr(0, 20000))).ok());
  {
    FileSizeLimit limit(30000);  // the second piece is cut part-way, as on a full disk
    auto cut = chunk(up.value(), 1, base64_encode(data.substr(20000)));
    ASSERT_FALSE(cut.ok());
    EXPECT_EQ(cut.error(), std::string("无法写入临时文件：") + std::strerror(EFBIG));
  }
  // The piece's partly written bytes do not stay: the file is back at 20000 bytes, so the same
  // piece can be sent again under sequence 1.
  EXPECT_EQ(fs::file_size(temp_of(up.value())), 20000u);
  ASSERT_TRUE(chunk(up.value(), 1, base64_encode(data.substr(20000))).ok());
  auto id = commit(base, up.value());
  ASSERT_TRUE(id.ok()) << id.error();
  EXPECT_EQ(read_text(store + "/" + id.value() + ".pdf"), data);
}

TEST_F(StoreTest, CommitChecksSizeAndSignatureAndRecordsTheEntry) {
  // 5 bytes against 10 declared: the message shows both sizes, and the temporary file goes.
  auto short_up = begin(base, "resume", "a.pdf", 10, "", std::nullopt);
  ASSERT_TRUE(chunk(short_up.value(), 0, base64_encode(content("pdf", 5))).ok());
  EXPECT_EQ(commit(base, short_up.value()).error(), "文件大小与声明不符（5 != 10）");
  EXPECT_FALSE(fs::exists(temp_of(short_up.value())));

  // PNG content under a .jpg name fails the signature check and leaves no file.
  auto png_as_jpg = upload("photo", "x.jpg", content("png", 100));
  EXPECT_EQ(png_as_jpg.error(), "文件内容与扩展名不符");
  EXPECT_EQ(files(), std::vector<std::string>{});

  struct Case {
    const char* kind;
    const char* name;
    const char* ext;
    const char* mime;
  };
  // Each kind and name with the stored extension and MIME type; "l.JPEG" keeps its name as given
  // but is stored under "jpeg".
  const Case cases[] = {
      {"photo", "p.jpg", "jpg", "image/jpeg"},
      {"life", "l.JPEG", "jpeg", "image/jpeg"},
      {"cert", "c.png", "png", "image/png"},
      {"cert", "c.pdf", "pdf", "application/pdf"},
      {"resume", "r.doc", "doc", "application/msword"},
      {"resume", "r.docx", "docx",
       "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
  };
  for (const auto& c : cases) {
    const std::string data = content(c.ext, 9000);
    auto id = upload(c.kind, c.name, data, "备注");
    ASSERT_TRUE(id.ok()) << c.name << ": " << id.error();
    AttachEntry e = index().back();
    EXPECT_EQ(e.id, id.value());
    EXPECT_EQ(e.kind, c.kind);
    EXPECT_EQ(e.name, c.name);
    EXPECT_EQ(e.size, 9000u);
    EXPECT_EQ(e.sha256, sha256_hex(data));
    EXPECT_EQ(e.mime, c.mime);
    EXPECT_TRUE(shaped(e.added, "9999-99-99 99:99")) << e.added;
    EXPECT_EQ(e.note, "备注");
    // Content files are named by id and lower-case extension, with mode 0600.
    const std::string path = store + "/" + id.value() + "." + c.ext;
    EXPECT_EQ(read_text(path), data);
    EXPECT_EQ(mode_of(path), 0600u);
  }
  // Six content files and the index; no temporary file remains.
  EXPECT_EQ(files().size(), std::size(cases) + 1);  // and the index; no temporary file is left
  EXPECT_EQ(mode_of(store + "/index.json"), 0600u);
}

TEST_F(StoreTest, TheIndexIsPrettyJsonInFieldOrder) {
  // Two-space indent, keys in field order, UTF-8 text kept as it is; an empty list writes "[]"
  // alone.
  std::vector<AttachEntry> entries = {{"0123456789abcdef0123456789abcdef", "resume", "简历.pdf", 12,
                                       std::string(64, 'a'), "application/pdf", "2026-01-02 03:04",
                                       ""}};
  ASSERT_TRUE(write_index(base, entries).ok());
  EXPECT_EQ(read_text(store + "/index.json"), R"([
  {
    "id": "0123456789abcdef0123456789abcdef",
    "kind": "resume",
    "name": "简历.pdf",
    "size": 12,
    "sha256": ")" + std::string(64, 'a') + R"(",
    "mime": "application/pdf",
    "added": "2026-01-02 03:04",
    "note": ""
  }
])");
  EXPECT_EQ(index(), entries);
  ASSERT_TRUE(write_index(base, {}).ok());
  EXPECT_EQ(read_text(store + "/index.json"), "[]");

  // Keys in any order, and unknown ones, are read.
  write_text(
      store + "/index.json",
      R"([{"note":"n","added":"a","mime":"m","sha256":"s","size":1,"name":"x","kind":"k","id":"i","extra":[1]}])");
  // Keys in any order are read, and unknown ones are ignored.
  EXPECT_EQ(index(), (std::vector<AttachEntry>{{"i", "k", "x", 1, "s", "m", "a", "n"}}));
}

TEST_F(StoreTest, AnUnreadableIndexStopsEveryOperationAndIsNeverOverwritten) {
  // An open upload that already holds its 4 bytes, to commit once the index is broken.
  auto id = upload("resume", "a.pdf", content("pdf", 100));
  ASSERT_TRUE(id.ok());
  auto pending = begin(base, "resume", "b.pdf", 4, "", std::nullopt);
  ASSERT_TRUE(chunk(pending.value(), 0, base64_encode(content("pdf", 4))).ok());
  // Broken: missing fields, an object instead of a list, a negative or fractional size, a numeric
  // id, cut-off JSON, bytes that are no UTF-8.
  const char* broken[] = {
      R"([{"id":"x"}])",
      R"({"id":"x"})",
      R"([{"id":"i","kind":"k","name":"x","size":-1,"sha256":"s","mime":"m","added":"a","note":""}])",
      R"([{"id":"i","kind":"k","name":"x","size":1.5,"sha256":"s","mime":"m","added":"a","note":""}])",
      R"([{"id":7,"kind":"k","name":"x","size":1,"sha256":"s","mime":"m","added":"a","note":""}])",
      "[",
      "\xff",
  };
  for (const char* text : broken) {
    write_text(store + "/index.json", text);
    // begin fails too, since it reads the index to count entries. Every call names the broken
    // index, and none rewrites the file.
    std::vector<std::string> errors = {
        read_index(base).error(),
        begin(base, "resume", "c.pdf", 4, "", std::nullopt).error(),
        delete_attachment(base, id.value()).error(),
        read_b64_chunks(base, id.value(), 10).error(),
    };
    for (const auto& e : errors) EXPECT_TRUE(e.starts_with("附件索引损坏：")) << text << ": " << e;
    EXPECT_EQ(read_text(store + "/index.json"), text);
  }
  // A commit fails the same way and leaves the last broken text in place.
  auto committed = commit(base, pending.value());
  EXPECT_TRUE(committed.error().starts_with("附件索引损坏：")) << committed.error();
  EXPECT_EQ(read_text(store + "/index.json"), "\xff");

  // No index file is an empty list. A directory in its place is a read error carrying EISDIR, not
  // a broken index.
  fs::remove(store + "/index.json");
  EXPECT_TRUE(index().empty());
  fs::create_directory(store + "/index.json");
  EXPECT_EQ(read_index(base).error(), std::string("无法读取附件索引：") + std::strerror(EISDIR));
}

// Twenty entries fill the store, and a 21st begin fails.
TEST_F(StoreTest, TwentyAttachmentsFillTheStoreButAReplacementStillFits) {
  std::vector<std::string> ids;
  for (int i = 0; i < 20; ++i) {
    auto id = upload("photo", "p" + std::to_string(i) + ".jpg", content("jpg", 10));
    ASSERT_TRUE(id.ok()) << id.error();
    ids.push_back(id.value());
  }
  EXPECT_EQ(begin(base, "photo", "more.jpg", 10, "", std::nullopt).error(), "最多 20 个附件");
  // A replacement adds no entry, so it is accepted with the store full; it keeps ids[3] and the
  // count stays 20.
  auto replaced = upload("photo", "new.png", content("png", 10), "", ids[3]);
  ASSERT_TRUE(replaced.ok()) << replaced.error();
  EXPECT_EQ(replaced.value(), ids[3]);
  EXPECT_EQ(index().size(), 20u);
  // Replacing an id that is not in the index fails at begin.
  EXPECT_EQ(begin(base, "photo", "x.jpg", 1, "", std::string(32, '0')).error(),
            "要替换的附件不存在");
}

TEST_F(StoreTest, AReplacementKeepsIdAndAddedTimeMovesLastAndRemovesTheOldFile) {
  auto first = upload("resume", "cv.pdf", content("pdf", 50), "中文");
  auto second = upload("photo", "p.jpg", content("jpg", 20));
  ASSERT_TRUE(first.ok() && second.ok());
  // An older time, so that keeping it shows.
  auto entries = index();
  entries[0].added = "2001-02-03 04:05";
  ASSERT_TRUE(write_index(base, entries).ok());

  const std::string docx = content("docx", 70);
  // The new kind's formats apply: a docx is refused for "cert" even as a replacement.
  auto replaced = upload("cert", "cv2.DOCX", docx, "英文", first.value());
  ASSERT_FALSE(replaced.ok());  // a docx is no certificate
  EXPECT_EQ(replaced.error(), "格式不支持");
  replaced = upload("resume", "cv2.DOCX", docx, "英文", first.value());
  ASSERT_TRUE(replaced.ok()) << replaced.error();
  // The entry keeps its id and its older added time, takes everything else from the new upload,
  // and moves to the end. The old .pdf file goes when the extension changes.
  auto after = index();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].id, second.value());
  EXPECT_EQ(after[1], (AttachEntry{first.value(), "resume", "cv2.DOCX", 70, sha256_hex(docx),
                                   std::string(mime_of("docx")), "2001-02-03 04:05", "英文"}));
  EXPECT_FALSE(fs::exists(store + "/" + first.value() + ".pdf"));
  EXPECT_EQ(read_text(store + "/" + first.value() + ".docx"), docx);

  // Same extension: the file is rewritten in place.
  const std::string jpg = content("jpg", 33);
  // Same extension: the same path gets the new bytes, and the kind becomes "life".
  ASSERT_TRUE(upload("life", "q.jpg", jpg, "", second.value()).ok());
  EXPECT_EQ(read_text(store + "/" + second.value() + ".jpg"), jpg);
  EXPECT_EQ(index().back().kind, "life");

  // The attachment to replace went away between begin and commit.
  auto up = begin(base, "photo", "z.jpg", 3, "", second.value());
  ASSERT_TRUE(delete_attachment(base, second.value()).ok());
  ASSERT_TRUE(chunk(up.value(), 0, base64_encode(content("jpg", 3))).ok());
  EXPECT_EQ(commit(base, up.value()).error(), "要替换的附件不存在");
  // Only the first attachment's file and the index remain: the failed commit left no temporary
  // file.
  EXPECT_EQ(files(), (std::vector<std::string>{first.value() + ".docx", "index.json"}));
}

// Writes are cut short by a file-size limit (a read-only directory would not stop root): first
// the new content's (5000 bytes), then the index's (more than the limit of 400) after the content
// (150 bytes) was written.
TEST_F(StoreTest, AReplacementThatCannotBeWrittenKeepsTheOldAttachmentWhole) {
  // Two entries with 30-character notes make the index longer than 400 bytes, so a 400-byte limit
  // stops its rewrite while 150 bytes of content still fit.
  const std::string old_data = content("pdf", 100);
  auto id = upload("resume", "cv.pdf", old_data, std::string(30, 'n'));
  auto other = upload("resume", "other.pdf", old_data, std::string(30, 'n'));
  ASSERT_TRUE(id.ok() && other.ok());
  const std::string index_text = read_text(store + "/index.json");
  ASSERT_GT(index_text.size(), 400u);
  struct Case {
    std::string name;
    std::string data;
    rlim_t limit;
    const char* error;
  };
  const Case cases[] = {
      {"cv.pdf", content("pdf", 5000), 4000, "无法写入附件文件："},
      {"cv.docx", content("docx", 5000), 4000, "无法写入附件文件："},
      {"cv.pdf", content("pdf", 150), 400, "无法写入附件索引："},
      {"cv.docx", content("docx", 150), 400, "无法写入附件索引："},
  };
  // Each case fails with its prefix and EFBIG, and leaves the index text, the old .pdf content and
  // the file count as they were; no .docx appears. Even with the same extension the old file is
  // untouched, so new content is never written straight over it.
  for (const auto& c : cases) {
    auto up = begin(base, "resume", c.name, c.data.size(), "", id.value());
    ASSERT_TRUE(chunk(up.value(), 0, base64_encode(c.data)).ok());
    // Starts as a failure and is set inside the block, so the limit is lifted again before any
    // check reads a file.
    Result<std::string> committed = fail("");
    {
      FileSizeLimit limit(c.limit);
      committed = commit(base, up.value());
    }
    EXPECT_FALSE(committed.ok()) << c.name;
    EXPECT_EQ(committed.error(), c.error + std::string(std::strerror(EFBIG))) << c.name;
    EXPECT_EQ(read_text(store + "/index.json"), index_text) << c.name;
    EXPECT_EQ(read_text(store + "/" + id.value() + ".pdf"), old_data) << c.name;
    EXPECT_FALSE(fs::exists(store + "/" + id.value() + ".docx")) << c.name;
    EXPECT_EQ(files().size(), 3u) << c.name;
  }
}

TEST_F(StoreTest, DeleteRemovesTheFileThenTheEntry) {
  auto a = upload("resume", "a.pdf", content("pdf", 10));
  auto b = upload("photo", "b.png", content("png", 10));
  ASSERT_TRUE(a.ok() && b.ok());
  // An id not in the index.
  EXPECT_EQ(delete_attachment(base, std::string(32, 'f')).error(), "附件不存在");

  // A content file that cannot be removed keeps its entry.
  fs::remove(store + "/" + a.value() + ".pdf");
  // A non-empty directory in the content file's place cannot be removed, so the delete fails and
  // both entries stay.
  fs::create_directories(store + "/" + a.value() + ".pdf/inside");
  auto blocked = delete_attachment(base, a.value());
  EXPECT_TRUE(blocked.error().starts_with("无法删除附件文件：")) << blocked.error();
  EXPECT_EQ(index().size(), 2u);

  // One already gone is no obstacle.
  fs::remove_all(store + "/" + a.value() + ".pdf");
  // With the content file already gone, the delete succeeds and removes the entry.
  ASSERT_TRUE(delete_attachment(base, a.value()).ok());
  ASSERT_TRUE(delete_attachment(base, b.value()).ok());
  EXPECT_EQ(files(), std::vector<std::string>{"index.json"});
  EXPECT_EQ(read_text(store + "/index.json"), "[]");
}

TEST_F(StoreTest, ContentIsReadBackInPiecesOfTheGivenSize) {
  struct Case {
    size_t size;
    std::vector<size_t> pieces;
  };
  // Pieces of 262144 bytes: 600000 = 262144 + 262144 + 75712; exactly 262144 is one piece; one
  // byte more adds a 1-byte piece; an empty file gives no piece at all.
  const Case cases[] = {
      {600000, {262144, 262144, 75712}}, {262144, {262144}}, {262145, {262144, 1}}, {0, {}}};
  for (const auto& c : cases) {
    const std::string data = content("pdf", c.size);
    auto up = begin(base, "resume", "r.pdf", c.size, "", std::nullopt);
    ASSERT_TRUE(up.ok());
    std::string id;
    if (c.size) {
      ASSERT_TRUE(chunk(up.value(), 0, base64_encode(data)).ok());
      id = commit(base, up.value()).value();
    } else {
      // No file is shorter than its signature: put an empty one in place by hand.
      auto entries = index();
      id = new_id();
      entries.push_back({id, "resume", "e.pdf", 0, sha256_hex(""), "application/pdf", "", ""});
      ASSERT_TRUE(write_index(base, entries).ok());
      write_text(store + "/" + id + ".pdf", "");
    }
    auto pieces = read_b64_chunks(base, id, 262144);
    ASSERT_TRUE(pieces.ok()) << pieces.error();
    std::vector<size_t> sizes;
    std::string joined;
    for (const auto& p : pieces.value()) {
      auto bytes = base64_decode(p);
      ASSERT_TRUE(bytes.has_value());
      sizes.push_back(bytes->size());
      joined += *bytes;
    }
    EXPECT_EQ(sizes, c.pieces) << c.size;
    EXPECT_EQ(joined, data);
  }
  // An unknown id says the attachment does not exist; a known id whose file is gone is a read
  // error carrying ENOENT.
  auto id = index().front().id;
  EXPECT_EQ(read_b64_chunks(base, "nope", 10).error(), "附件不存在");
  fs::remove(store + "/" + id + ".pdf");
  EXPECT_EQ(read_b64_chunks(base, id, 10).error(),
            std::string("无法读取附件文件：") + std::strerror(ENOENT));
}

// A crash while the index is written, at every point of the write: a child process writes the
// index and is killed (SIGXFSZ, as the kernel delivers it) once it has written `k` bytes of the
// new index. The file on disk must always be the whole old index or the whole new one. Killed
// after the last byte but before the rename is the same on disk as killed at the last byte.
TEST_F(StoreTest, TheIndexSurvivesAWriteKilledAtEveryPoint) {
  // Two entries; the new list drops the first and adds another, so the old and new texts differ.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(upload("resume", "r.pdf", content("pdf", 10)).ok());
  const std::vector<AttachEntry> old_entries = index();
  std::vector<AttachEntry> new_entries = old_entries;
  new_entries.erase(new_entries.begin());
  new_entries.push_back({new_id(), "photo", "新照片.jpg", 1, std::string(64, 'b'), "image/jpeg",
                         "2026-03-04 05:06", "备注"});
  // Written once only to measure the new text's size, then the old index is put back.
  ASSERT_TRUE(write_index(base, new_entries).ok());
  const size_t new_size = read_text(store + "/index.json").size();
  ASSERT_TRUE(write_index(base, old_entries).ok());
  const std::string old_text = read_text(store + "/index.json");

  int killed = 0, completed = 0;
  // k goes one by one from 0 to 48, then 77, 106 and so on in steps of 29, and one by one again
  // within 48 bytes of new_size.
  for (size_t k = 0; k <= new_size; k += (k < 48 || k + 48 > new_size) ? 1 : 29) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // In the child: no core file, the default action for SIGXFSZ so the kernel kills it at the
      // limit, and a soft limit of k bytes; the exit code tells whether write_index finished.
      struct rlimit no_core {};
      setrlimit(RLIMIT_CORE, &no_core);
      std::signal(SIGXFSZ, SIG_DFL);
      struct rlimit cut {};
      getrlimit(RLIMIT_FSIZE, &cut);
      cut.rlim_cur = k;
      setrlimit(RLIMIT_FSIZE, &cut);
      _exit(write_index(base, new_entries).ok() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Only k equal to new_size lets the write finish; every smaller k kills the child.
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
      ++killed;
    } else {
      ++completed;
    }
    auto seen = read_index(base);
    ASSERT_TRUE(seen.ok()) << "killed at " << k << ": " << seen.error();
    // Killed at any point, the index still reads as the old entries and its text is byte for byte
    // the old text. A finished write gives the new entries, and the old index is written back for
    // the next round.
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(seen.value(), old_entries) << k;
      EXPECT_EQ(read_text(store + "/index.json"), old_text) << k;
    } else {
      EXPECT_EQ(seen.value(), new_entries) << k;
      ASSERT_TRUE(write_index(base, old_entries).ok());
    }
  }
  EXPECT_GT(killed, 40);
  EXPECT_EQ(completed, 1);  // only with room for the whole index

  // The killed writers' temporary files are left behind until the next start.
  auto leftovers = files();
  EXPECT_GT(leftovers.size(), 3u);
  remove_leftovers(base);
  auto kept = files();
  EXPECT_EQ(kept.size(), 3u);  // two content files and the index
  EXPECT_EQ(read_index(base).value(), old_entries);
}

TEST_F(StoreTest, LeftoversOfUploadsAndWritesGoAtStartUpButStoredFilesStay) {
  // An open upload's temporary file, a temporary index and a temporary content file all go; stored
  // content and the index stay.
  auto id = upload("resume", "a.pdf", content("pdf", 10));
  auto open_up = begin(base, "photo", "p.jpg", 3, "", std::nullopt);
  ASSERT_TRUE(id.ok() && open_up.ok());
  write_text(store + "/index.json.tmp-Ab12Cd", "[");
  write_text(store + "/" + id.value() + ".pdf.tmp-Zz0000", "%PDF");
  remove_leftovers(base);
  EXPECT_EQ(files(), (std::vector<std::string>{id.value() + ".pdf", "index.json"}));
  // No store directory: remove_leftovers does nothing.
  remove_leftovers(dir.path + "/nowhere");  // no store yet: nothing to do
}

TEST_F(StoreTest, WithoutRoomForTheStoreEveryWriteSaysSo) {
  // base is a regular file, so the store directory cannot be made below it. Every writing call
  // reports ENOTDIR, while read_index gives an empty list.
  write_text(dir.path + "/plain", "");
  base = dir.path + "/plain";
  EXPECT_EQ(ensure_dir(base).error(), std::string("无法创建附件目录：") + std::strerror(ENOTDIR));
  EXPECT_EQ(begin(base, "resume", "a.pdf", 4, "", std::nullopt).error(),
            std::string("无法创建附件目录：") + std::strerror(ENOTDIR));
  EXPECT_EQ(write_index(base, {}).error(),
            std::string("无法创建附件目录：") + std::strerror(ENOTDIR));
  EXPECT_TRUE(read_index(base).value().empty());
}

TEST_F(StoreTest, IdsAreRandomHex) {
  // 100 ids, each 32 lower-case hex digits, all distinct.
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    std::string id = new_id();
    EXPECT_TRUE(shaped(id, std::string(32, 'x'))) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 100u);
}

}  // namespace
}  // namespace zindle::attach
