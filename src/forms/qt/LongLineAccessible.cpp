#include "LongLineAccessible.h"

#include <QAccessibleWidget>
#include <QLineEdit>
#include <QPointer>
#include <algorithm>

#include "LongLine.h"
#include "QtText.h"

namespace forms {
namespace {

class LongLineAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  LongLineAccessible(QLineEdit* edit, LongLine* line)
      : QAccessibleWidget(edit, QAccessible::EditableText), line_(line) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.selectableText = true;
    return state;
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return Slice(0, Count());
    return QAccessibleWidget::text(t);
  }

  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index != 0 || Line() == nullptr || Line()->Anchor() == Line()->Caret()) return;
    *start = std::min(Line()->Anchor(), Line()->Caret());
    *end = std::max(Line()->Anchor(), Line()->Caret());
  }
  int selectionCount() const override { return Line() && Line()->Anchor() != Line()->Caret() ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int index) override {
    if (index == 0 && Line()) Line()->Show(Line()->Caret(), Line()->Caret());
  }
  void setSelection(int index, int start, int end) override {
    if (index == 0 && Line()) Line()->Show(Clamp(start), Clamp(end));
  }

  int cursorPosition() const override { return Line() ? Line()->Caret() : 0; }
  void setCursorPosition(int position) override {
    if (Line()) Line()->Show(Clamp(position), Clamp(position));
  }

  QString text(int start, int end) const override { return Slice(Clamp(start), Clamp(end)); }
  int characterCount() const override { return Count(); }

  // From the caret's rectangle, which the widget knows, by the advances of
  // the characters in between.
  QRect characterRect(int offset) const override {
    LongLine* line = Line();
    if (line == nullptr || offset < 0 || offset >= Count()) return {};
    line->Wake(true);
    QLineEdit* edit = line->Edit();
    const QRect caret = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int x = caret.x() + line->Distance(line->Caret(), offset);
    const int width = line->Distance(offset, offset + 1);
    return QRect(edit->mapToGlobal(QPoint(x, caret.y())), QSize(width, caret.height()));
  }
  int offsetAtPoint(const QPoint& point) const override {
    LongLine* line = Line();
    if (line == nullptr) return -1;
    line->Wake(true);
    return line->Offset() + line->Edit()->cursorPositionAt(line->Edit()->mapFromGlobal(point));
  }
  void scrollToSubstring(int start, int /*end*/) override { setCursorPosition(start); }
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;
    return {};
  }

 private:
  LongLine* Line() const { return line_; }
  int Count() const { return Line() ? static_cast<int>(Line()->Whole().size()) : 0; }
  int Clamp(int position) const { return std::clamp(position, 0, Count()); }
  QString Slice(int start, int end) const {
    if (Line() == nullptr || end <= start) return {};
    return ToQt(AnsiString(std::string_view(Line()->Whole())
                               .substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start))));
  }

  QPointer<LongLine> line_;  // gone when its control goes before the widget
};

}  // namespace

bool LongLine::TakeWidgetReport(QAccessible::Event type) {
  if (telling_) return false;
  switch (type) {
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
      return true;
    case QAccessible::TextCaretMoved:
    case QAccessible::TextSelectionChanged:
      // While the line sets the part it tells the outcome itself.
      if (!updating_) TellCaret();
      return true;
    default:
      return false;
  }
}

bool TakenByLongLine(const QAccessibleEvent& event) {
  const auto* edit = qobject_cast<const QLineEdit*>(event.object());
  LongLine* line = edit && edit->isReadOnly() ? LongLine::Of(edit) : nullptr;
  return line != nullptr && line->TakeWidgetReport(event.type());
}

// Put in the place of Qt's in its cache of interfaces.
void InstallLongLineAccessibility(QLineEdit* edit, LongLine* line) {
  if (QAccessibleInterface* known = QAccessible::queryAccessibleInterface(edit))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(known));
  QAccessible::registerAccessibleInterface(new LongLineAccessible(edit, line));
}

}  // namespace forms
