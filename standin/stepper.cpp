// The stand-in server's deterministic agent step: one action decided from what the client
// observed (the control's value and tags, the candidates it lists, the year a date panel shows)
// and what was tried before, instead of a language model.
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "planner.h"

namespace standin {

namespace {

using nlohmann::json;

std::string lower_ascii(std::string s) {
    for (auto &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// White space removed and ASCII lower-cased: enough to compare option texts.
std::string norm(const std::string &s) {
    std::string out;
    for (char c : s) {
        if (!std::isspace(static_cast<unsigned char>(c))) out += c;
    }
    return lower_ascii(out);
}

std::string str(const json &obj, const char *key) {
    if (!obj.is_object()) return "";
    auto it = obj.find(key);
    return it != obj.end() && it->is_string() ? it->get<std::string>() : "";
}

const json &member(const json &obj, const char *key) {
    static const json none;
    if (!obj.is_object()) return none;
    auto it = obj.find(key);
    return it != obj.end() ? *it : none;
}

std::vector<std::string> strings(const json &list) {
    std::vector<std::string> out;
    if (!list.is_array()) return out;
    for (const auto &x : list) {
        if (x.is_string()) out.push_back(x.get<std::string>());
    }
    return out;
}

struct Option {
    json id;
    std::string text;
};

std::vector<Option> options_of(const json &obs) {
    std::vector<Option> out;
    const json &list = member(obs, "options");
    if (!list.is_array()) return out;
    for (const auto &o : list) {
        if (o.is_object() && o.contains("id") && !str(o, "text").empty()) out.push_back({o["id"], str(o, "text")});
    }
    return out;
}

json click(const Option &o) { return {{"op", "click_option"}, {"id", o.id}, {"text", o.text}}; }
json give_up(const char *why) { return {{"op", "give_up"}, {"reason", std::string("standin: ") + why}}; }

bool tried(const json &history, const std::string &op, const std::string &text = "") {
    if (!history.is_array()) return false;
    for (const auto &h : history) {
        if (str(h, "op") == op && (text.empty() || norm(str(h, "text")) == norm(text))) return true;
    }
    return false;
}

std::string last_op(const json &history) {
    return history.is_array() && !history.empty() ? str(history.back(), "op") : "";
}

// --- numbers, dates and ranges ------------------------------------------------------------

const std::regex YEAR_ALONE(R"(^\s*((?:19|20)\d{2})\s*(?:年)?\s*$)");
const std::regex YEAR_ANY(R"(((?:19|20)\d{2}))");
const std::regex LEADING_NUMBER(R"(^\s*(\d{1,2})(?!\d))");
const std::regex FIRST_SMALL_NUMBER(R"((?:^|\D)(\d{1,2})(?!\d))");
const std::regex DATE_VALUE(R"((\d{4})\D{1,2}(\d{1,2})(?:\D{1,2}(\d{1,2}))?)");

std::optional<int> match_int(const std::string &text, const std::regex &re) {
    std::smatch m;
    if (!std::regex_search(text, m, re)) return std::nullopt;
    return std::stoi(m[1].str());
}

// Month names written in Chinese numerals, longest first.
const std::vector<std::pair<std::string, int>> CN_MONTHS = {
    {"十二", 12}, {"十一", 11}, {"十", 10}, {"一", 1}, {"二", 2}, {"三", 3},
    {"四", 4},    {"五", 5},    {"六", 6},  {"七", 7}, {"八", 8}, {"九", 9}};

std::optional<int> month_of(const std::string &text) {
    if (auto n = match_int(text, LEADING_NUMBER)) return n;
    const std::string t = norm(text);
    for (const auto &[word, n] : CN_MONTHS) {
        if (t.rfind(word, 0) == 0) return n;
    }
    return std::nullopt;
}

std::optional<int> part_of(const std::string &part, const std::string &text) {
    if (part == "y") return match_int(text, YEAR_ANY);
    if (part == "m") return month_of(text);
    return match_int(text, FIRST_SMALL_NUMBER);
}

struct Quantity {
    double num;
    bool pct;
};

double unit_of(const std::string &after) {
    const std::string a = lower_ascii(after);
    if (a.rfind("万", 0) == 0) return 10000;
    if (a.rfind("千", 0) == 0 || a.rfind("k", 0) == 0) return 1000;
    return 1;
}

std::optional<Quantity> quantity(const std::string &text) {
    static const std::regex number(R"((\d+(?:\.\d+)?)\s*)");
    std::smatch m;
    if (!std::regex_search(text, m, number)) return std::nullopt;
    const bool pct = text.find('%') != std::string::npos || text.find("前") != std::string::npos;
    return Quantity{std::strtod(m[1].str().c_str(), nullptr) * unit_of(m.suffix().str()), pct};
}

struct Range {
    double lo, hi;
    bool pct;
};

std::optional<Range> range_of(const std::string &option) {
    const std::string t = norm(option);
    static const std::regex top(R"(前(\d+(?:\.\d+)?)%)");
    static const std::regex span(R"((\d+(?:\.\d+)?)(万|千|k)?%?(?:-|~|至|到|～|—)+(\d+(?:\.\d+)?)(万|千|k)?(%)?)");
    static const std::regex above(R"((\d+(?:\.\d+)?)(万|千|k)?(?:及)?以上)");
    static const std::regex below(R"((\d+(?:\.\d+)?)(万|千|k)?(?:及)?以下)");
    std::smatch m;
    auto n = [](const std::ssub_match &s) { return std::strtod(s.str().c_str(), nullptr); };
    if (std::regex_search(t, m, top)) return Range{0, n(m[1]), true};
    if (std::regex_search(t, m, span)) {
        const double u = unit_of(m[2].matched ? m[2].str() : m[4].str());
        const bool pct = m[5].matched;
        return Range{n(m[1]) * (pct ? 1 : u), n(m[3]) * (pct ? 1 : u), pct};
    }
    if (std::regex_search(t, m, above)) return Range{n(m[1]) * unit_of(m[2].str()), 1e18, false};
    if (std::regex_search(t, m, below)) return Range{0, n(m[1]) * unit_of(m[2].str()), false};
    return std::nullopt;
}

// --- the steps of each kind ---------------------------------------------------------------

// A date panel: page to the year, pick it in a year list, then the month.
std::optional<json> date_step(const std::string &value, const std::vector<Option> &options, const json &obs) {
    std::smatch m;
    if (!std::regex_search(value, m, DATE_VALUE)) return give_up("日期看不懂");
    const int year = std::stoi(m[1].str());
    const int month = std::stoi(m[2].str());
    std::vector<const Option *> years;
    for (const auto &o : options) {
        if (std::regex_match(o.text, YEAR_ALONE)) years.push_back(&o);
    }
    if (years.size() >= 3) {
        int lowest = 9999;
        for (const auto *o : years) {
            const int y = *match_int(o->text, YEAR_ANY);
            if (y == year) return click(*o);
            lowest = std::min(lowest, y);
        }
        return json{{"op", "click_pager"}, {"dir", year < lowest ? "prev" : "next"}};
    }
    const json &shown_year = member(obs, "panel_year");
    if (shown_year.is_number_integer() && shown_year.get<int>() != year) {
        return json{{"op", "click_pager"}, {"dir", year < shown_year.get<int>() ? "prev" : "next"}};
    }
    for (const auto &o : options) {
        if (!std::regex_match(o.text, YEAR_ALONE) && month_of(o.text) == month) return click(o);
    }
    return std::nullopt;
}

std::optional<json> part_step(const std::string &part, const std::string &value, const std::vector<Option> &options) {
    const auto want = match_int(value, std::regex(R"((\d+))"));
    if (!want) return give_up("日期看不懂");
    for (const auto &o : options) {
        if (part_of(part, o.text) == *want) return click(o);
    }
    return std::nullopt;
}

std::optional<json> range_step(const std::string &value, const std::vector<Option> &options) {
    const auto q = quantity(value);
    if (!q) return give_up("数值看不懂");
    for (const auto &o : options) {
        const auto r = range_of(o.text);
        if (r && r->pct == q->pct && q->num >= r->lo && q->num <= r->hi) return click(o);
    }
    return std::nullopt;
}

std::optional<json> text_step(const std::string &want, const std::vector<Option> &options) {
    const std::string w = norm(want);
    for (const auto &o : options) {
        if (norm(o.text) == w) return click(o);
    }
    for (const auto &o : options) {
        if (norm(o.text).find(w) != std::string::npos) return click(o);
    }
    return std::nullopt;
}

}  // namespace

json make_step(const json &request) {
    const json &field = member(request, "field");
    const json &goal = member(request, "goal");
    const json &obs = member(request, "obs");
    const json &history = member(request, "history");
    const std::string kind = str(field, "kind");
    const std::vector<std::string> items = strings(member(goal, "items"));
    const bool multi = kind == "multi_select" || kind == "multi_suggest" || (str(goal, "value").empty() && !items.empty());
    const bool suggests = kind == "suggest" || kind == "multi_suggest";

    std::string want = str(goal, "value");
    if (multi) {
        want.clear();
        std::vector<std::string> taken = strings(member(goal, "done"));
        for (const auto &t : strings(member(obs, "tags"))) taken.push_back(t);
        for (const auto &item : items) {
            bool done = false;
            for (const auto &t : taken) done = done || norm(t) == norm(item);
            if (!done) {
                want = item;
                break;
            }
        }
        if (want.empty() && !items.empty()) return {{"op", "done"}};
    }
    if (norm(want).empty()) return give_up("没有目标值");
    if (!multi && (norm(str(obs, "input")) == norm(want) || norm(str(obs, "shown")) == norm(want))) {
        return {{"op", "done"}};
    }

    const std::vector<Option> options = options_of(obs);
    std::optional<json> step;
    if (kind == "date") step = date_step(want, options, obs);
    else if (kind == "date_part") step = part_step(str(goal, "part"), want, options);
    else if (kind == "range_select") step = range_step(want, options);
    else step = text_step(want, options);
    if (step) return *step;

    if (suggests) {
        // A suggestion list shows only after typing, and remote results take a moment.
        if (!tried(history, "type", want)) return {{"op", "type"}, {"text", want}};
        if (last_op(history) == "type") return {{"op", "wait_candidates"}};
        return give_up("没有匹配的选项");
    }
    if (options.empty() && !tried(history, "open")) return {{"op", "open"}};
    return give_up("没有匹配的选项");
}

}  // namespace standin
