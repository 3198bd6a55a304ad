#pragma once
// Components: named parts of a window, events, and the guard through which
// every event reaches the program.
#include <functional>
#include <memory>
#include <vector>

#include "AnsiString.h"

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;

// Binds a handler method of `self` as an event: Bind(this, &TForm1::N2Click).
template <class Self, class... Args>
auto Bind(Self* self, void (Self::*handler)(Args...)) {
  return [self, handler](Args... args) { (self->*handler)(args...); };
}

class TComponent : public TObject {
 public:
  explicit TComponent(AnsiString name) : name_(std::move(name)) {}
  const AnsiString& Name() const { return name_; }

 private:
  AnsiString name_;
};

// Runs an event handler as the message loop does: an exception that leaves it
// is shown by the application's exception display and goes no further.
void DispatchEvent(const std::function<void()>& handler) noexcept;
