#include "main/app.h"

#include "main/shell/bridge.h"
#include "profile/delivery.h"

namespace zindle {

App::App(Host& h, BuildConfig c)
    : Core(h, std::move(c)),
      // Each state is given the core part of this object (*this alone is a state too).
      TabsState(static_cast<Core&>(*this)),
      ProfileState(static_cast<Core&>(*this)),
      TalksState(static_cast<Core&>(*this)),
      AttachState(static_cast<Core&>(*this)),
      AiPlanState(static_cast<Core&>(*this)) {
  // A tab's hooks and its engine's requests go through the bridge, which routes each action to
  // its subsystem; a settled title delivers the profile again.
  wiring.navigation = [this](const std::string& label) { return make_tab_handler(*this, label); };
  wiring.engine_message = [this](const std::string& label, const std::string& message) {
    engine_request(*this, label, message);
  };
  wiring.title_changed = [this](const std::string& label) { schedule_delivery(*this, label); };
}

}  // namespace zindle
