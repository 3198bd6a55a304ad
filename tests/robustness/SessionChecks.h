#pragma once
// The random session's checks: after every event, the trainer against the
// model, through the controls' own interface and what its widgets show.
#include <string>
#include <vector>

#include "SessionModel.h"
#include "support/ModalWatcher.h"

namespace session {

class SessionChecks {
 public:
  SessionChecks(const SessionModel& model, const TrainerControls& controls, const ModalWatcher& watcher,
                const std::vector<std::string>& shownErrors)
      : model_(model), controls_(controls), watcher_(watcher), shownErrors_(shownErrors) {}

  // The menus, timers, counters, windows and focus after the event; the
  // broken rule, or "".
  std::string State(const Expectation& expect, const AnsiString& typedBefore, const AnsiString& targetBefore);
  // Each line against the model: its whole text, the part its widget holds,
  // the newest letter in view after an append, the typed line's colour, the
  // user's caret moves, what assistive technology reads, and Finish's report.
  std::string Lines(const Expectation& expect, std::size_t boxesBefore);

 private:
  std::string Move(const Expectation& expect);

  const SessionModel& model_;
  const TrainerControls& controls_;
  const ModalWatcher& watcher_;
  const std::vector<std::string>& shownErrors_;
  long events_ = 0;
};

}  // namespace session
