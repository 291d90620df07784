/*
 * Turns a form outline into a fill plan by keyword matching. make_plan passes each object field to
 * plan_field, which skips file and checkbox kinds, hands fields flagged q=1 to the user, and
 * otherwise asks src_for for a profile reference. src_for picks a repeatable list from the field's
 * section, or else a self key from its label and placeholder; enum_map then pairs the schema's
 * canonical values with the field's options. Lists named by references collect in a set that is
 * then paired with the outline's "add" buttons. A reference is produced only when the schema
 * declares its key.
 */
#include "planner.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace standin {

namespace {

using nlohmann::json;

// word is a substring to find (Chinese, or lower-case ASCII, since contains lower-cases only the
// text); key is the profile key it stands for.
struct Word {
    const char *word;
    const char *key;
};

// First match wins, so the more specific words come first.
const std::vector<Word> SELF_WORDS = {
    {"英文名", "english_name"}, {"姓名", "name"},          {"手机", "phone"},
    {"电话", "phone"},          {"邮箱", "email"},         {"email", "email"},
    {"微信", "wechat"},         {"qq", "qq"},              {"身份证", "idcard"},
    {"证件号", "idcard"},       {"性别", "gender"},        {"出生", "birth"},
    {"民族", "nation"},         {"籍贯", "native_place"},  {"国籍", "nationality"},
    {"政治面貌", "political"},  {"学历", "degree"},        {"毕业院校", "school"},
    {"学校", "school"},         {"院校", "school"},        {"专业", "major"},
    {"毕业时间", "graduation"}, {"期望城市", "expected_city"}, {"意向城市", "expected_city"},
    {"现居城市", "city"},       {"地址", "address"},       {"英语等级", "english_level"},
    {"期望职位", "expected_position"}, {"意向岗位", "expected_position"}, {"期望月薪", "expected_salary"},
    {"期望薪资", "expected_salary"},
    {"英语水平", "english_level"}, {"爱好", "hobby"},      {"自我评价", "evaluation"},
};

// Labels about somebody else: never the user's own keys, as the planner instructions say.
const std::vector<const char *> OTHER_PERSON = {"推荐人", "证明人", "紧急", "联系人", "父亲", "母亲", "家属"};

// list names the schema list; section words are matched against a field's section, and keys
// against its label and placeholder, each in the order given.
struct ListWords {
    const char *list;
    std::vector<const char *> section;
    std::vector<Word> keys;
};

// Order decides: list_for returns the first list with a matching section word, and within a list
// the first key word found wins. A label "毕业院校" in an education section reaches "院校" (school)
// before "毕业" (end).
const std::vector<ListWords> LISTS = {
    {"family", {"家庭", "亲属"}, {{"关系", "relation"}, {"姓名", "name"}, {"电话", "phone"}, {"手机", "phone"}}},
    {"education",
     {"教育", "education"},
     {{"学校", "school"}, {"院校", "school"}, {"排名", "rank_pct"}, {"专业", "major"}, {"学历", "degree"},
      {"入学", "start"}, {"开始", "start"}, {"毕业", "end"}, {"结束", "end"}}},
    {"internships",
     {"实习", "工作经历"},
     {{"公司", "company"}, {"单位", "company"}, {"职位", "role"}, {"岗位", "role"},
      {"开始", "start"}, {"结束", "end"}, {"内容", "desc"}, {"职责", "desc"}}},
    {"projects", {"项目"}, {{"名称", "name"}, {"角色", "role"}, {"开始", "start"}, {"结束", "end"}, {"描述", "desc"}}},
    {"awards", {"获奖", "奖项", "荣誉"}, {{"名称", "name"}, {"时间", "date"}}},
    {"references", {"推荐人", "证明人"}, {{"姓名", "name"}, {"电话", "phone"}, {"关系", "relation"}, {"单位", "employer"}}},
    {"emergency", {"紧急联系人"}, {{"姓名", "name"}, {"电话", "phone"}, {"关系", "relation"}}},
};

// These kinds, and dates that cannot be typed, are planned as "select" instead of "fill".
const std::set<std::string> DROPDOWN_KINDS = {"select_popup", "cascader", "native_select", "radio"};
// Checked before the question flag, so these kinds are skipped even when flagged for the user.
const std::set<std::string> NEVER_FILLED = {"file", "checkbox"};


bool contains(const std::string &text, const char *word) {
    // Lower-casing is bytewise and touches only the text; Chinese bytes pass through unchanged.
    return lower_ascii(text).find(word) != std::string::npos;
}


// Only integer JSON numbers count; 1.0 or "1" yields the fallback.
long long num(const json &obj, const char *key, long long fallback) {
    if (!obj.is_object()) return fallback;
    auto it = obj.find(key);
    return it != obj.end() && it->is_number_integer() ? it->get<long long>() : fallback;
}

const ListWords *list_for(const std::string &text) {
    for (const auto &lw : LISTS) {
        for (const auto *w : lw.section) {
            if (contains(text, w)) return &lw;
        }
    }
    return nullptr;
}

// Requires lists.<list> to be an object; a list missing from the schema disables that whole
// section.
bool schema_has_list(const json &schema, const std::string &list) {
    return schema.contains("lists") && schema["lists"].is_object() && schema["lists"].contains(list) &&
           schema["lists"][list].is_object();
}

// The profile reference for one outline field, or "" when none fits.
std::string src_for(const json &field, const json &schema, std::string &list_used) {
    // Label and placeholder are joined with a space so a word in either one matches; the section
    // serves only to choose the list.
    const std::string text = text_member(field, "label") + " " + text_member(field, "ph");
    if (const auto *lw = list_for(text_member(field, "sec"))) {
        // Inside a repeatable section only that list may answer; a person
        // list must never borrow the user's own keys.
        if (!schema_has_list(schema, lw->list)) return "";
        const json &entry_schema = schema["lists"][lw->list];
        // A missing count gives 0, which rejects every entry; with count 2, entry 2 returns "".
        const long long count = num(entry_schema, "count", 0);
        const long long index = num(field, "entry", 0);
        if (index < 0 || index >= count) return "";
        for (const auto &w : lw->keys) {
            // The first key word found decides: if the schema lacks that key, the field is skipped
            // rather than trying later words.
            if (!contains(text, w.word)) continue;
            if (!entry_schema.contains("keys") || !entry_schema["keys"].is_object() ||
                !entry_schema["keys"].contains(w.key))
                return "";
            list_used = lw->list;
            // For example "education[1].school".
            return std::string(lw->list) + "[" + std::to_string(index) + "]." + w.key;
        }
        // Inside a list section, a label with no key word is skipped and never falls back to the
        // self words.
        return "";
    }
    // Outside list sections, a label such as "紧急联系人电话" stops here before "电话" could map it to
    // phone.
    for (const auto *w : OTHER_PERSON) {
        if (contains(text, w)) return "";
    }
    const bool has_fields = schema.contains("fields") && schema["fields"].is_object();
    for (const auto &w : SELF_WORDS) {
        // The first self word found decides, and it yields "" when schema.fields lacks that key.
        if (contains(text, w.word)) return has_fields && schema["fields"].contains(w.key) ? w.key : "";
    }
    return "";
}

// Canonical enumeration value -> the field's own option that states it.
json enum_map(const json &field, const json &schema, const std::string &src) {
    const auto dot = src.rfind('.');
    // Enumerations are keyed by the bare last segment: "education[0].degree" looks up "degree",
    // and "gender" looks up "gender".
    const std::string key = dot == std::string::npos ? src : src.substr(dot + 1);
    if (!schema.contains("enums") || !schema["enums"].is_object() || !schema["enums"].contains(key)) return nullptr;
    if (!field.contains("opts") || !field["opts"].is_array()) return nullptr;
    json map = json::object();
    // Each canonical string maps to the first option that contains it as a substring; non-string
    // canonicals are skipped, and one option may serve several canonical values.
    for (const auto &canon : schema["enums"][key]) {
        if (!canon.is_string()) continue;
        for (const auto &opt : field["opts"]) {
            if (opt.is_string() && opt.get<std::string>().find(canon.get<std::string>()) != std::string::npos) {
                map[canon.get<std::string>()] = opt;
                break;
            }
        }
    }
    // An empty map becomes null, so the plan item carries no map member.
    return map.empty() ? json(nullptr) : map;
}

json plan_field(const json &field, const json &schema, std::set<std::string> &lists_used) {
    const std::string ref = text_member(field, "ref");
    const std::string kind = text_member(field, "kind");
    if (NEVER_FILLED.count(kind)) return {{"ref", ref}, {"op", "skip"}};
    // Fields flagged q=1 go to the user before any matching is tried.
    if (num(field, "q", 0) == 1) return {{"ref", ref}, {"op", "ask_user"}};
    std::string list;
    const std::string src = src_for(field, schema, list);
    if (src.empty()) return {{"ref", ref}, {"op", "skip"}};
    // Only list references record their list; self keys leave list empty.
    if (!list.empty()) lists_used.insert(list);
    // A date counts as typeable only when typeable is the integer 1; otherwise it is picked like a
    // dropdown.
    const bool select = DROPDOWN_KINDS.count(kind) || (kind == "date" && num(field, "typeable", 0) != 1);
    json item = {{"ref", ref}, {"op", select ? "select" : "fill"}, {"src", src}};
    // A map is attached to fill items as well as select items whenever one exists.
    if (auto map = enum_map(field, schema, src); !map.is_null()) item["map"] = map;
    return item;
}

}  // namespace

std::string lower_ascii(std::string s) {
    // The cast to unsigned char keeps bytes of multi-byte UTF-8 from reaching tolower as negative
    // values.
    for (auto &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string text_member(const json &obj, const char *key) {
    if (!obj.is_object()) return "";
    auto it = obj.find(key);
    // A non-string member such as a number gives "" too.
    return it != obj.end() && it->is_string() ? it->get<std::string>() : "";
}

json make_plan(const json &outline, const json &schema) {
    json plan = {{"lists", json::array()}, {"expand", json::array()}, {"fields", json::array()}};
    std::set<std::string> lists_used;
    if (outline.contains("fields") && outline["fields"].is_array()) {
        for (const auto &field : outline["fields"]) {
            // Non-object fields are dropped, so the plan may list fewer fields than the outline.
            if (field.is_object()) plan["fields"].push_back(plan_field(field, schema, lists_used));
        }
    }
    // Each list takes at most one add button, the first one matched; later buttons for that list
    // are ignored.
    std::set<std::string> paired;
    if (outline.contains("buttons") && outline["buttons"].is_array()) {
        for (const auto &button : outline["buttons"]) {
            const std::string kind = text_member(button, "kind");
            if (kind == "expand") {
                // Expand refs keep button order; a button without a ref adds "".
                plan["expand"].push_back(text_member(button, "ref"));
            } else if (kind == "add") {
                // A button is matched on its section and its own text together, and is paired even
                // when no field used its list.
                const auto *lw = list_for(text_member(button, "sec") + " " + text_member(button, "text"));
                if (!lw || paired.count(lw->list) || !schema_has_list(schema, lw->list)) continue;
                paired.insert(lw->list);
                plan["lists"].push_back({{"list", lw->list}, {"add", text_member(button, "ref")}});
            }
        }
    }
    // lists_used is ordered by name and follows the button-paired lists: if education and awards
    // are used and only awards has a button, lists is [awards with its ref, education with add
    // null].
    for (const auto &list : lists_used) {
        if (!paired.count(list)) plan["lists"].push_back({{"list", list}, {"add", nullptr}});
    }
    return plan;
}

}  // namespace standin
