#include "Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>

#include "AtSpiSignal.h"
#include "LongLineAccessible.h"
#include "OwnChild.h"
#include "Widgets.h"

namespace forms {
namespace {

// Top-level windows of a form are frames, or dialogs for a dialog's border.
// Qt gives a plain top-level widget the generic role, and screen readers then
// neither present it as a window nor read a dialog's texts. A window is named
// by its caption, shown or hidden: Qt 6.11 names a window by the title of its
// platform window, which holds none while the window is hidden, and a window
// shown once and hidden again stood in the accessibility tree as an unnamed
// frame.
class WindowAccessible : public QAccessibleWidget {
 public:
  WindowAccessible(FormWindow* window, QAccessible::Role role) : QAccessibleWidget(window, role) {}

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) return widget()->windowTitle();
    return QAccessibleWidget::text(kind);
  }
};

QAccessibleInterface* WindowInterface(const QString& /*className*/, QObject* object) {
  auto* window = dynamic_cast<FormWindow*>(object);
  if (window == nullptr) return nullptr;
  const bool dialog = window->windowType() == Qt::Dialog;
  return new WindowAccessible(window, dialog ? QAccessible::Dialog : QAccessible::Window);
}

// Kept by a control whose description is the text of another component.
class Description : public QObject {
 public:
  explicit Description(QWidget* control) : QObject(control) {}
};

QAccessible::UpdateHandler platformHandler = nullptr;
void Filter(QAccessibleEvent* event);

// Hands an event on to the screen reader bridge.
void Forward(QAccessibleEvent* event) {
  if (platformHandler != nullptr) {
    platformHandler(event);
    return;
  }
  // Without a handler of its own Qt hands the event to its platform bridge.
  QAccessible::installUpdateHandler(nullptr);
  QAccessible::updateAccessibility(event);
  QAccessible::installUpdateHandler(Filter);
}

// A hidden component says nothing but that it went: Qt reports the changes
// of hidden fields (a selection moved in a hidden edit field is spoken as
// "selected"). A
// control described by the text that shows its value has its value read as
// that text (announced when it changes), not as a bare number. A long line
// speaks of its whole text, not of the part its widget holds.
void Filter(QAccessibleEvent* event) {
  const auto* widget = qobject_cast<const QWidget*>(event->object());
  if (widget != nullptr && !widget->isWindow() && !widget->isVisible() && event->type() != QAccessible::ObjectHide)
    return;
  if (widget != nullptr && event->type() == QAccessible::ValueChanged && OwnChild<Description>(widget) != nullptr)
    return;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
  // Its new description is announced (Announce); Orca 48 would speak Qt
  // 6.8's own event for the change as well, and say the text twice.
  if (widget != nullptr && event->type() == QAccessible::DescriptionChanged && OwnChild<Description>(widget) != nullptr)
    return;
#endif
  if (TakenByLongLine(*event)) return;
  Forward(event);
}

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
// Before Qt 6.8, which brought announcements, a text is spoken as a change of
// the focused control's description. What was last told to the screen reader
// as a control's description, and the hand-back of its own description a
// moment later. A screen reader keeps
// only the latest of a control's queued description changes (Orca 48 drops
// the earlier ones), so the own description cannot follow at once, nor while
// the reader may still be behind with its queue: Orca 48 was seen half a
// second behind as a dialog came up, and lost a dialog's short texts to a
// hand-back 400 ms after them. And it speaks a change only when the text
// differs from the last one it got, so a text said again while the hand-back
// is pending is made to differ by a trailing space, which is not spoken.
class AnnouncedText : public QObject {
 public:
  static AnnouncedText& Of(QWidget* control) {
    if (auto* found = OwnChild<AnnouncedText>(control)) return *found;
    return *new AnnouncedText(control);
  }

  void Say(const QString& text) {
    QString sent = text;
    if (sent == last_) sent += QLatin1Char(' ');
    Send(sent);
    handBack_.start();
  }

 private:
  static constexpr int kHandBackMs = 1500;

  explicit AnnouncedText(QWidget* control) : QObject(control), control_(control) {
    handBack_.setSingleShot(true);
    handBack_.setInterval(kHandBackMs);
    connect(&handBack_, &QTimer::timeout, this, [this] {
      const QString own = control_->accessibleDescription();
      if (own != last_) Send(own);
    });
  }

  void Send(const QString& text) {
    SendDescriptionChange(control_, text);
    last_ = text;
  }

  QWidget* control_;
  QString last_;
  QTimer handBack_;
};
#endif

QString TextOf(const QWidget* source) {
  if (const auto* label = qobject_cast<const QLabel*>(source)) return label->text();
  if (const auto* text = qobject_cast<const QTextEdit*>(source)) return text->toPlainText().simplified();
  return source->accessibleName();
}

// The texts of a dialog's labels that a screen reader skips when the dialog
// becomes active: it reads only texts of three words or more, taking the
// shorter ones for the labels of fields, and none that names a control or
// repeats the title.
QString SkippedTexts(const QWidget* dialog) {
  QStringList texts;
  for (const QLabel* label : dialog->findChildren<QLabel*>()) {
    const QString text = label->text().simplified();
    if (text.isEmpty() || !label->isVisible() || label->buddy() != nullptr || dialog->windowTitle().contains(text))
      continue;
    if (text.split(QLatin1Char(' ')).size() < 3) texts << text;
  }
  return texts.join(QLatin1Char(' '));
}

// Every time a dialog of a form becomes active its skipped texts are
// announced, once the control that takes its focus has been presented.
class DialogReader : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() != QEvent::WindowActivate) return false;
    auto* window = dynamic_cast<FormWindow*>(object);
    if (window == nullptr || window->windowType() != Qt::Dialog) return false;
    // Qt gives the window's focus to its control after the activation.
    QTimer::singleShot(0, window, [window] {
      if (window->isActiveWindow()) Announce(window->focusWidget(), SkippedTexts(window));
    });
    return false;
  }
};

}  // namespace

void InstallAccessibility() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(WindowInterface);
  platformHandler = QAccessible::installUpdateHandler(Filter);
  qApp->installEventFilter(new DialogReader(qApp));
}

void Announce(QWidget* control, const QString& text) {
  if (control == nullptr || !control->hasFocus() || text.isEmpty() || !QAccessible::isActive()) return;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
  // An announcement, which Orca 48 and 51 speak as it comes. A description
  // change no longer serves: Orca 51 skips one too like the description it
  // had ("2 секунд" after "1 секунд" on the speed regulator).
  QAccessibleAnnouncementEvent event(control, text);
  QAccessible::updateAccessibility(&event);
#else
  AnnouncedText::Of(control).Say(text);
#endif
}

void Describe(QWidget* control, QWidget* source) {
  auto* description = new Description(control);
  control->setAccessibleDescription(TextOf(source));
  // Runs only while both live: the description is the control's child, and
  // the source holds the connection.
  auto follow = [control, source] {
    const QString text = TextOf(source);
    control->setAccessibleDescription(text);
    Announce(control, text);
  };
  if (auto* label = dynamic_cast<Label*>(source)) label->WatchText(description, follow);
  else if (auto* text = qobject_cast<QTextEdit*>(source)) QObject::connect(text, &QTextEdit::textChanged, description, follow);
  else if (auto* line = qobject_cast<QLineEdit*>(source)) QObject::connect(line, &QLineEdit::textChanged, description, follow);
}

}  // namespace forms
