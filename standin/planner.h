// The stand-in server's deterministic planner: a few label keywords instead of
// a language model, answering in the plan and step formats the client checks.
#pragma once

#include <nlohmann/json.hpp>

namespace standin {

// {lists, expand, fields} for an outline {fields, buttons} and a profile
// structure {fields, lists, enums}. Fields it cannot place are "skip".
nlohmann::json make_plan(const nlohmann::json &outline, const nlohmann::json &schema);

// One agent action for a step request {field, goal, obs, history}: "done"
// when the control shows the value, a click on the matching option, "open"
// once when nothing is shown, otherwise "give_up".
nlohmann::json make_step(const nlohmann::json &request);

}  // namespace standin
