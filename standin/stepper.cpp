// The stand-in server's deterministic agent step: one action decided from what the client
// observed (the control's value and tags, the candidates it lists, the year a date panel shows)
// and what was tried before, instead of a language model.
#include <cstdlib>
#include <optional>
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "planner.h"

namespace standin {

namespace {

using nlohmann::json;

// White space removed and ASCII lower-cased: enough to compare option texts.
std::string norm(const std::string &s) {
    // Every byte isspace accepts is dropped, inner spaces included, so "New York" and "newyork"
    // compare equal once lower-cased.
    std::string out;
    for (char c : s) {
        if (!std::isspace(static_cast<unsigned char>(c))) out += c;
    }
    return lower_ascii(out);
}

// Gives a reference to one static null value when obj is not an object or lacks the key, so
// callers can chain lookups such as member(member(r, "goal"), "items") without checks.
const json &member(const json &obj, const char *key) {
    static const json none;
    if (!obj.is_object()) return none;
    auto it = obj.find(key);
    return it != obj.end() ? *it : none;
}

// A non-array gives an empty list, and elements that are not strings are skipped silently.
std::vector<std::string> strings(const json &list) {
    std::vector<std::string> out;
    if (!list.is_array()) return out;
    for (const auto &x : list) {
        if (x.is_string()) out.push_back(x.get<std::string>());
    }
    return out;
}

// The id stays raw json so click() echoes it back in whatever type the client sent.
struct Option {
    json id;
    std::string text;
};

std::vector<Option> options_of(const json &obs) {
    std::vector<Option> out;
    const json &list = member(obs, "options");
    if (!list.is_array()) return out;
    for (const auto &o : list) {
        // Entries without an id or with empty text are dropped, so every Option can be clicked and
        // matched by text.
        if (o.is_object() && o.contains("id") && !text_member(o, "text").empty()) out.push_back({o["id"], text_member(o, "text")});
    }
    return out;
}

json click(const Option &o) { return {{"op", "click_option"}, {"id", o.id}, {"text", o.text}}; }
json give_up(const char *why) { return {{"op", "give_up"}, {"reason", std::string("standin: ") + why}}; }

// With no text, every history entry of that op counts; with a text, only entries whose normalized
// text equals it count.
int times_tried(const json &history, const std::string &op, const std::string &text = "") {
    int n = 0;
    if (!history.is_array()) return n;
    for (const auto &h : history) {
        if (text_member(h, "op") == op && (text.empty() || norm(text_member(h, "text")) == norm(text))) ++n;
    }
    return n;
}

std::string last_op(const json &history) {
    // Returns an empty string for a missing, non-array or empty history, which matches no op.
    return history.is_array() && !history.empty() ? text_member(history.back(), "op") : "";
}

// --- numbers, dates and ranges ------------------------------------------------------------

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// begin and end are byte offsets, half-open, into the scanned text; "12.5" gives digits 2, begin
// 0, end 4.
struct Number {
    double value;
    size_t digits;  // before any decimal point
    size_t begin, end;
};

// Every number in the text, decimals included, in order.
std::vector<Number> numbers(const std::string &text) {
    std::vector<Number> out;
    // Scanning "1998年3月" gives 1998 (digits 4, bytes 0 to 4) and 3 (digits 1, bytes 7 to 8),
    // because 年 takes three bytes.
    for (size_t i = 0; i < text.size();) {
        if (!is_digit(text[i])) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < text.size() && is_digit(text[j])) ++j;
        const size_t digits = j - i;
        // A point joins the number only when a digit follows it, so "3." reads as 3 and ends
        // before the point.
        if (j + 1 < text.size() && text[j] == '.' && is_digit(text[j + 1])) {
            ++j;
            while (j < text.size() && is_digit(text[j])) ++j;
        }
        out.push_back({std::strtod(text.substr(i, j - i).c_str(), nullptr), digits, i, j});
        i = j;
    }
    return out;
}

bool starts_with(const std::string &text, size_t at, const std::string &word) {
    // The offset must be at most the text's size; at the very end nothing non-empty matches.
    return text.compare(at, word.size(), word) == 0;
}

std::string trimmed(const std::string &s) {
    const auto b = s.find_first_not_of(" \t\n");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\n") - b + 1);
}

// "1998", "1998年", "1998 年": a year alone.
std::optional<int> year_alone(const std::string &text) {
    std::string t = trimmed(text);
    // In UTF-8, 年 takes three bytes, hence the 3 in both the suffix test and the cut.
    if (t.size() > 3 && t.compare(t.size() - 3, 3, "年") == 0) t = trimmed(t.substr(0, t.size() - 3));
    const auto n = numbers(t);
    // Exactly one number must span the whole trimmed text with four integer digits, so "1998-2000"
    // and "98年" give nullopt.
    if (n.size() != 1 || n[0].begin != 0 || n[0].end != t.size() || n[0].digits != 4) return std::nullopt;
    const int y = static_cast<int>(n[0].value);
    return y >= 1900 && y < 2100 ? std::optional<int>(y) : std::nullopt;
}

// Month names written in Chinese numerals, longest first.
const std::vector<std::pair<std::string, int>> CN_MONTHS = {
    {"十二", 12}, {"十一", 11}, {"十", 10}, {"一", 1}, {"二", 2}, {"三", 3},
    {"四", 4},    {"五", 5},    {"六", 6},  {"七", 7}, {"八", 8}, {"九", 9}};

std::optional<int> month_of(const std::string &text) {
    const std::string t = norm(text);
    const auto n = numbers(t);
    // A leading number of one or two digits wins, so "03月" gives 3; "2024年3月" starts with four
    // digits and so falls through to the numeral table, where it finds nothing.
    if (!n.empty() && n[0].begin == 0 && n[0].digits <= 2) return static_cast<int>(n[0].value);
    // Table order matters: "十一月" must meet 十一 before 十, or it would read as 10.
    for (const auto &[word, m] : CN_MONTHS) {
        if (starts_with(t, 0, word)) return m;
    }
    return std::nullopt;
}

// The number an option gives for a date part: a year of four digits, else the first small number.
std::optional<int> part_of(const std::string &part, const std::string &text) {
    if (part == "m") return month_of(text);
    // For "y" the first four-digit number from 1900 to 2099 is taken; any other part takes the
    // first number with at most two integer digits, e.g. "15日" gives 15.
    for (const auto &n : numbers(text)) {
        if (part == "y" ? n.digits == 4 && n.value >= 1900 && n.value < 2100 : n.digits <= 2) return static_cast<int>(n.value);
    }
    return std::nullopt;
}

// The multiplier of a unit written at `at` ("万", "千", "k"), and in `width` its length in bytes.
double unit_at(const std::string &text, size_t at, size_t &width) {
    // The Chinese units are three bytes wide and the letters one; with no unit, width is 0 and the
    // multiplier 1.
    const std::vector<std::tuple<std::string, double>> units = {{"万", 10000}, {"千", 1000}, {"k", 1000}, {"K", 1000}};
    for (const auto &[word, multiplier] : units) {
        if (starts_with(text, at, word)) {
            width = word.size();
            return multiplier;
        }
    }
    width = 0;
    return 1;
}

struct Quantity {
    double num;
    bool pct;
};

// Only the first number counts, scaled by a unit right after it: "5万" gives 50000 and "5 万" too,
// since norm drops the space.
std::optional<Quantity> quantity(const std::string &text) {
    const std::string t = norm(text);
    const auto n = numbers(t);
    if (n.empty()) return std::nullopt;
    size_t width = 0;
    const double unit = unit_at(t, n[0].end, width);
    // % or 前 anywhere marks a percentage, and range_step then only accepts percentage ranges.
    const bool pct = t.find('%') != std::string::npos || t.find("前") != std::string::npos;
    return Quantity{n[0].value * unit, pct};
}

struct Range {
    // hi of 1e18 stands for an open upper end.
    double lo, hi;
    bool pct;
};

const std::vector<std::string> DASHES = {"-", "~", "至", "到", "～", "—", "–"};

std::optional<Range> range_of(const std::string &option) {
    const std::string t = norm(option);
    const auto n = numbers(t);
    if (n.empty()) return std::nullopt;
    // The form 前N% (前 being three bytes before the number) means the top N percent and gives 0 to
    // N.
    if (n[0].begin >= 3 && starts_with(t, n[0].begin - 3, "前") && starts_with(t, n[0].end, "%")) {
        return Range{0, n[0].value, true};
    }
    size_t width = 0;
    const double unit = unit_at(t, n[0].end, width);
    // at moves past the first number's unit and an optional %, to where a dash, 及, 以上 or 以下 may
    // start.
    size_t at = n[0].end + width;
    if (starts_with(t, at, "%")) ++at;
    if (n.size() >= 2) {
        bool dashed = false;
        // Dash words are consumed back to back; dashed is set only if they end exactly where the
        // second number begins, e.g. "1-5万" has "-" at byte 1 and the second number at byte 2.
        for (size_t i = at; i < n[1].begin;) {
            const auto d = std::find_if(DASHES.begin(), DASHES.end(), [&](const std::string &w) { return starts_with(t, i, w); });
            if (d == DASHES.end()) break;
            i += d->size();
            dashed = dashed || i == n[1].begin;
        }
        if (dashed) {
            size_t width2 = 0;
            const double unit2 = unit_at(t, n[1].end, width2);
            const bool pct = starts_with(t, n[1].end + width2, "%");
            // Percent ranges stay unscaled; otherwise the first number's own unit applies to both
            // ends, else the second's, so "1-5万" gives 10000 to 50000.
            const double u = pct ? 1 : (width ? unit : unit2);
            return Range{n[0].value * u, n[1].value * u, pct};
        }
    }
    // 及 is skipped, so "10万及以上" reads like "10万以上", giving 100000 up to 1e18.
    if (starts_with(t, at, "及")) at += 3;
    if (starts_with(t, at, "以上")) return Range{n[0].value * unit, 1e18, false};
    if (starts_with(t, at, "以下")) return Range{0, n[0].value * unit, false};
    return std::nullopt;
}

// --- the steps of each kind ---------------------------------------------------------------

// A date panel: page to the year, pick it in a year list, then the month.
std::optional<json> date_step(const std::string &value, const std::vector<Option> &options, const json &obs) {
    // "2021-07-15" gives year 2021 and month 7; the day is not used here.
    const auto n = numbers(value);
    if (n.size() < 2 || n[0].digits != 4) return give_up("日期看不懂");
    const int year = static_cast<int>(n[0].value);
    const int month = static_cast<int>(n[1].value);
    std::vector<std::pair<const Option *, int>> years;
    for (const auto &o : options) {
        if (auto y = year_alone(o.text)) years.emplace_back(&o, *y);
    }
    // Three or more lone-year options count as a year list: the wanted year is clicked, else the
    // pager goes prev when the year lies below the lowest shown and next otherwise, e.g. 2005
    // against 2010 to 2019 goes prev.
    if (years.size() >= 3) {
        int lowest = 9999;
        for (const auto &[o, y] : years) {
            if (y == year) return click(*o);
            lowest = std::min(lowest, y);
        }
        return json{{"op", "click_pager"}, {"dir", year < lowest ? "prev" : "next"}};
    }
    const json &shown_year = member(obs, "panel_year");
    // With no year list, the panel's own year decides paging; when it is absent or already right,
    // the month is sought.
    if (shown_year.is_number_integer() && shown_year.get<int>() != year) {
        return json{{"op", "click_pager"}, {"dir", year < shown_year.get<int>() ? "prev" : "next"}};
    }
    for (const auto &o : options) {
        if (!year_alone(o.text) && month_of(o.text) == month) return click(o);
    }
    // nullopt, unlike give_up, lets make_step fall back to typing or opening the control.
    return std::nullopt;
}

std::optional<json> part_step(const std::string &part, const std::string &value, const std::vector<Option> &options) {
    const auto n = numbers(value);
    if (n.empty()) return give_up("日期看不懂");
    // Only the first number of the value is wanted, e.g. part "d" with "07" clicks the option
    // "7日".
    const int want = static_cast<int>(n[0].value);
    for (const auto &o : options) {
        if (part_of(part, o.text) == want) return click(o);
    }
    return std::nullopt;
}

std::optional<json> range_step(const std::string &value, const std::vector<Option> &options) {
    const auto q = quantity(value);
    if (!q) return give_up("数值看不懂");
    for (const auto &o : options) {
        const auto r = range_of(o.text);
        // Bounds are inclusive and the first listed range wins, so 10000 matches "5千-1万" before
        // "1-5万".
        if (r && r->pct == q->pct && q->num >= r->lo && q->num <= r->hi) return click(o);
    }
    return std::nullopt;
}

// The option with the value's text; else one holding it ("江苏南京" for 南京), claimed to mean the same.
std::optional<json> text_step(const std::string &want, const std::vector<Option> &options) {
    // An exact normalized match is sought across all options before any substring match.
    const std::string w = norm(want);
    for (const auto &o : options) {
        if (norm(o.text) == w) return click(o);
    }
    for (const auto &o : options) {
        if (norm(o.text).find(w) != std::string::npos) {
            json step = click(o);
            step["semantic"] = true;
            return step;
        }
    }
    return std::nullopt;
}

}  // namespace

json make_step(const json &request) {
    const json &field = member(request, "field");
    const json &goal = member(request, "goal");
    const json &obs = member(request, "obs");
    const json &history = member(request, "history");
    const std::string kind = text_member(field, "kind");
    const std::vector<std::string> items = strings(member(goal, "items"));
    // A goal with items but no value is treated as multi-valued whatever the field's kind.
    const bool multi = kind == "multi_select" || kind == "multi_suggest" || (text_member(goal, "value").empty() && !items.empty());
    const bool suggests = kind == "suggest" || kind == "multi_suggest";

    std::string want = text_member(goal, "value");
    if (multi) {
        want.clear();
        // An item is taken when any picked tag or done entry contains it after normalizing; the
        // first item not taken becomes the target, and when none is left the step is done.
        std::vector<std::string> taken = strings(member(goal, "done"));
        for (const auto &t : strings(member(obs, "tags"))) taken.push_back(t);
        for (const auto &item : items) {
            // A tag holding the item ("浙江杭州" for 杭州) was picked for it.
            bool done = false;
            for (const auto &t : taken) done = done || norm(t).find(norm(item)) != std::string::npos;
            if (!done) {
                want = item;
                break;
            }
        }
        if (want.empty() && !items.empty()) return {{"op", "done"}};
    }
    // Reached when the value is blank or a multi field lists no items.
    if (norm(want).empty()) return give_up("没有目标值");
    // A suggestion box holding the typed text has taken nothing yet: one of its suggestions must be picked.
    const bool shows = norm(text_member(obs, "input")) == norm(want) || norm(text_member(obs, "shown")) == norm(want);
    // Suggest boxes count as done only after a click_option, since typed text alone selects
    // nothing.
    if (!multi && shows && (!suggests || last_op(history) == "click_option")) return {{"op", "done"}};

    const std::vector<Option> options = options_of(obs);
    std::optional<json> step;
    // Kinds other than these three fall to text matching.
    if (kind == "date") step = date_step(want, options, obs);
    else if (kind == "date_part") step = part_step(text_member(goal, "part"), want, options);
    else if (kind == "range_select") step = range_step(want, options);
    else step = text_step(want, options);
    if (step) return *step;

    if (suggests) {
        // A suggestion list shows only after typing, and remote results take a moment.
        // Typed once more when nothing came: some boxes take only a person's typing.
        if (times_tried(history, "type", want) < 2 && last_op(history) != "type") return {{"op", "type"}, {"text", want}};
        if (last_op(history) == "type") return {{"op", "wait_candidates"}};
        return give_up("没有匹配的选项");
    }
    // A control with no options listed is opened once; after that, or when options exist but none
    // matches, it gives up.
    if (options.empty() && times_tried(history, "open") == 0) return {{"op", "open"}};
    return give_up("没有匹配的选项");
}

}  // namespace standin
