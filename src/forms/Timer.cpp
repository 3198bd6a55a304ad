#include "Timer.h"

#include <QTimer>

TTimer::TTimer(AnsiString name) : TComponent(std::move(name)), timer_(std::make_unique<QTimer>()) {
  // A coarse timer may move its wake-up by up to 5% to share it with others,
  // which would cut short the full interval that a restart promises.
  timer_->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer_.get(), &QTimer::timeout, [this] { Tick(); });
  Restart();  // enabled from the start, as Enabled() says
}

TTimer::~TTimer() = default;

void TTimer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Restart();
}

void TTimer::SetInterval(int milliseconds) {
  interval_ = milliseconds;
  Restart();
}

void TTimer::Restart() {
  if (enabled_ && interval_ > 0) timer_->start(interval_);
  else timer_->stop();
}

void TTimer::Tick() {
  if (OnTimer) DispatchEvent([this] { OnTimer(this); });
}
