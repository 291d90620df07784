// The stand-in server's deterministic planner: a few label keywords instead of
// a language model, answering in the plan and step formats the client checks.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace standin {

// Shared by the planner and the stepper: ASCII letters lower-cased; a member's text, "" when the
// member is missing or no text.
std::string lower_ascii(std::string s);
std::string text_member(const nlohmann::json &obj, const char *key);

// {lists, expand, fields} for an outline {fields, buttons} and a profile
// structure {fields, lists, enums}. Fields it cannot place are "skip".
nlohmann::json make_plan(const nlohmann::json &outline, const nlohmann::json &schema);

// One agent action for a step request {field, goal, obs, history}, decided
// from the observation alone (stepper.cpp): "done" when the control shows the
// value (a multi control: every item picked or shown as a tag), a click on the
// option that holds the value (by text, by range for "range_select", by year
// and month for a date panel, by number for a date part), a page of a date
// panel towards the year, "type" then "wait_candidates" for suggestion boxes,
// "open" once when nothing is listed, otherwise "give_up".
nlohmann::json make_step(const nlohmann::json &request);

}  // namespace standin
