#pragma once
// A timer whose ticks arrive as messages of the one message loop.
#include <memory>

#include "Component.h"

class QTimer;

class TTimer : public TComponent {
 public:
  explicit TTimer(AnsiString name);
  ~TTimer() override;

  bool Enabled() const { return enabled_; }
  // Turning the timer on (again) starts a full interval from now.
  void SetEnabled(bool enabled);
  int Interval() const { return interval_; }
  // A new interval restarts a running timer.
  void SetInterval(int milliseconds);

  // Delivers one tick as the message loop does; also what tests drive.
  void Tick();

  TNotifyEvent OnTimer;
  // The Qt timer, for the form library and its tests.
  QTimer* Handle() const { return timer_.get(); }

 private:
  void Restart();

  std::unique_ptr<QTimer> timer_;
  bool enabled_ = true;
  int interval_ = 1000;
};
