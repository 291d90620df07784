// The demo's part of the stand-in: application forms on the employer's host, built with the
// component libraries real recruitment sites use, and a sample profile on the service's page.
#pragma once

#include <string>

namespace httplib {
class Server;
struct Response;
}

namespace standin {

struct Shared;

// The employer's form for job `n`: one of the fill tests' forms, or the basic form.
std::string application_form_path(int job);

// Serves the built forms under /apply/forms/<name>/ from the build's fixture folder; every form
// reports its own state (model, submit counts, the client's button, toast, review headline and rows)
// as "form-state" events, so that a test can read what a fill did from the outside.
void add_application_forms(httplib::Server &srv, Shared &shared);

// Answers with one file of a built test form in the build's fixture folder (index.html, app.js or
// app.css): its page with the reporter of add_application_forms, or 404 when it is not built.
void reply_built_form(httplib::Response &res, const std::string &name, const std::string &file);

// A button for the service's main page that saves a clearly marked, made-up profile through the
// bridge's profile-save, so that a newcomer can try a fill at once.
std::string sample_profile_button();

}  // namespace standin
