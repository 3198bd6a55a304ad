#pragma once
// The random session's events: every input the trainer takes, drawn at
// random with weights, run, and told to the model.
#include <QString>
#include <Qt>
#include <cstdint>
#include <memory>
#include <string>

#include "SessionModel.h"

namespace session {

class SessionEvents {
 public:
  SessionEvents(std::uint64_t seed, bool longLines, SessionModel& model, const TrainerControls& controls);
  ~SessionEvents();
  SessionEvents(const SessionEvents&) = delete;
  SessionEvents& operator=(const SessionEvents&) = delete;

  // Runs one event and says what it must do, and what it was.
  void Next(Expectation& expect, std::string& what);

 private:
  class Drawer;
  std::unique_ptr<Drawer> drawer_;
};

}  // namespace session
