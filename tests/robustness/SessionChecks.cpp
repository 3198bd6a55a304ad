#include "SessionChecks.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

#include "Unit3.h"
#include "forms/qt/LongLine.h"
#include "forms/qt/QtText.h"

namespace session {

std::string SessionChecks::State(const Expectation& expect, const AnsiString& typedBefore, const AnsiString& targetBefore) {
  if (!shownErrors_.empty()) return "the exception display showed: " + shownErrors_.front();
  const bool idle = Form1->N2->Enabled();
  if (idle == Form1->N3->Enabled()) return std::string("Start and Finish both ") + (idle ? "enabled" : "disabled");
  if (idle == model_.running) return model_.running ? "no exercise runs where one must" : "an exercise runs where none must";
  if (Form1->Timer1->Enabled() != model_.running) return "Form1.Timer1 runs outside an exercise or stopped within one";
  if (Form1->N12->Checked() == Form1->N13->Checked()) return "not exactly one layout item checked";
  if (Form1->N13->Checked() != model_.russian) return "the checked layout is not the chosen one";
  int checkedLevels = 0;
  for (const TMenuItem* level : controls_.levels) checkedLevels += level->Checked() ? 1 : 0;
  if (checkedLevels != 1) return std::to_string(checkedLevels) + " level items checked";
  if (!controls_.levels[static_cast<std::size_t>(model_.level)]->Checked()) return "the checked level is not the chosen one";
  if (KeyList->Count() != 142 + 34 * model_.layoutChanges)
    return "KeyList holds " + std::to_string(KeyList->Count()) + " entries after " + std::to_string(model_.layoutChanges) +
           " layout changes";

  const AnsiString typed = Form1->Edit2->Text();
  const AnsiString kept = expect.start ? AnsiString() : typedBefore;
  const int grown = expect.judged ? 1 : 0;
  if (typed.Length() != kept.Length() + grown || typed.SubString(1, kept.Length()) != kept ||
      (grown == 1 && !MayShowAs(expect.typed, static_cast<unsigned char>(typed[typed.Length()]))))
    return "typed line " + std::to_string(typed.Length()) + " characters, expected " +
           std::to_string(kept.Length() + grown) +
           (grown == 1 ? " ending in " + Hex(Capital(expect.typed)) + ", got " +
                             Hex(static_cast<unsigned char>(typed.IsEmpty() ? 0 : typed[typed.Length()]))
                       : "");
  if (Form1->Label2->Caption() != IntToStr(model_.errors))
    return "error counter " + forms::ToQt(Form1->Label2->Caption()).toStdString() + ", expected " +
           std::to_string(model_.errors) + " (target before " +
           Hex(static_cast<unsigned char>(targetBefore.IsEmpty() ? 0 : targetBefore[1])) + ")";

  if (expect.shown && !expect.shown->Visible()) return expect.shown->Name().Bytes() + " not shown";
  if (expect.hidden && expect.hidden->Visible()) return expect.hidden->Name().Bytes() + " not hidden";
  if (expect.active && expect.active->isVisible() && QApplication::activeWindow() != expect.active)
    return "the message box left another window active than before it";
  if (expect.present) {
    const AnsiString target = Form1->Label4->Caption();
    // Ё and the comma have no key of their own in the Russian layout.
    const bool keyless = model_.russian && (target == "Ё"_cp || target == ",");
    TButton* key = Form1->KeyOf(target);
    if (key == nullptr && !keyless) return "the target has no key";
    if (key != nullptr) {
      if (AnsiUpperCase(key->Caption()) != AnsiUpperCase(target)) return "the target's key carries another character";
      if (Form1->Window()->focusWidget() != key->Widget())
        return "the target's key does not hold the main window's focus";
      if (QApplication::activeWindow() == Form1->Window() && !key->Focused())
        return "the main window is active but the target's key has no focus";
    }
  }
  const int position = Form3->TrackBar1->Position();
  if (position < 1 || position > 100) return "regulator at " + std::to_string(position);
  if (Form3->Label2->Caption() != IntToStr(position) + " секунд"_cp) return "regulator label behind its position";
  return {};
}

// Each line against the model: its whole text, the part its widget holds,
// the newest letter in view after an append, the typed line's colour, the
// user's caret moves, what assistive technology reads, and Finish's report.
std::string SessionChecks::Lines(const Expectation& expect, std::size_t boxesBefore) {
  if (expect.finish) {
    std::vector<QString> report = {forms::ToQt("Вы сделали "_cp + IntToStr(model_.errors) + " ошибок"_cp)};
    if (model_.targetLine != model_.typedLine) report.push_back(forms::ToQt("Введенный вами текст не совпадает с нужным"_cp));
    const auto& boxes = watcher_.boxes();
    std::vector<QString> shown;
    for (std::size_t i = boxesBefore; i < boxes.size(); ++i) shown.push_back(boxes[i].text);
    if (shown != report)
      return "Finish reported " + std::to_string(shown.size()) + " boxes, first \"" +
             (shown.empty() ? std::string() : shown.front().toStdString()) + "\", expected " +
             std::to_string(report.size()) + ", first \"" + report.front().toStdString() + "\"";
  }
  const std::pair<TEdit*, const std::string*> lines[] = {{Form1->Edit1, &model_.targetLine}, {Form1->Edit2, &model_.typedLine}};
  for (const auto& [line, model] : lines) {
    const std::string name = line->Name().Bytes();
    // Viewed, not taken whole: Bytes() would stop the line's appends in place.
    const std::string_view whole = line->Text().View();
    if (whole != *model)
      return name + " holds " + std::to_string(whole.size()) + " characters, the model " +
             std::to_string(model->size()) + (whole.size() == model->size() ? ", and they differ" : "");
    const auto* edit = static_cast<const QLineEdit*>(line->Widget());
    const auto widgetPart = [&]() -> std::string {
      // The widget holds a part of the line: where it begins follows from the
      // selection's start, counted in the line and in the widget.
      const int offset =
          line->SelStart() - (edit->hasSelectedText() ? static_cast<int>(edit->selectionStart()) : edit->cursorPosition());
      if (offset < 0) return name + ": the selection starts before the widget's part";
      const QString shown = edit->text();
      if (forms::ToQt(line->Text().SubString(offset + 1, static_cast<int>(shown.size()))) != shown ||
          static_cast<std::size_t>(offset) + static_cast<std::size_t>(shown.size()) > whole.size())
      {
        const QString want = forms::ToQt(line->Text().SubString(offset + 1, static_cast<int>(shown.size())));
        qsizetype at = 0;
        while (at < shown.size() && at < want.size() && shown[at] == want[at]) ++at;
        return name + "'s widget holds other text than the line from " + std::to_string(offset) + ": at " +
               std::to_string(at) + " of " + std::to_string(shown.size()) + "/" + std::to_string(want.size()) + " U+" +
               Hex(at < shown.size() ? shown[at].unicode() : 0) + " for U+" + Hex(at < want.size() ? want[at].unicode() : 0);
      }
      if (edit->selectedText() != forms::ToQt(line->SelText())) return name + "'s selection differs from its widget's";
      return {};
    };
    const forms::LongLine* longLine = forms::LongLine::Of(edit);
    const bool resting = longLine != nullptr && longLine->Resting();
    if (resting) {
      // The line paints the field, its caret resting at the end; the widget's
      // text is left as it was.
      if (line->SelStart() != line->Text().Length() || line->SelLength() != 0 || edit->hasFocus())
        return name + " paints the field itself with the caret off the end, a selection or the focus";
    } else if (std::string wrong = widgetPart(); !wrong.empty()) {
      return wrong;
    }
    const bool appended = line == Form1->Edit1 ? expect.present : expect.judged;
    if (appended) {
      if (line->SelStart() != line->Text().Length() || line->SelLength() != 0)
        return name + ": the caret is not after the newest letter";
      // The field scrolls to the caret as it paints; painting is the dear part of the check.
      if (events_ % 64 == 0 && !resting) {
        line->Widget()->repaint();
        const QRect caret = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        if (!edit->rect().contains(caret.center())) return name + ": the caret at the end is out of view";
      }
    }
    if (events_ % 997 == 0 || expect.finish) {
      QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(line->Widget());
      QAccessibleTextInterface* text = a11y ? a11y->textInterface() : nullptr;
      const QString expected = forms::ToQt(line->Text());
      if (text == nullptr) return name + " has no accessible text";
      if (text->characterCount() != expected.size() || text->text(0, text->characterCount()) != expected ||
          a11y->text(QAccessible::Value) != expected)
        return name + ": assistive technology reads " + std::to_string(text->characterCount()) +
               " characters, the line holds " + std::to_string(expected.size());
      const int caret = line->SelStart() + (CaretAtSelectionEnd(*line) ? line->SelLength() : 0);
      if (text->cursorPosition() != caret)
        return name + ": assistive technology reads the caret at " + std::to_string(text->cursorPosition()) +
               ", the line has it at " + std::to_string(caret);
    }
  }
  ++events_;
  const TColor colour = Form1->Edit2->FontColor();
  if (colour != (model_.red ? clRed : clGreen))
    return std::string("typed line ") + (colour == clRed ? "red" : colour == clGreen ? "green" : "of another colour") +
           ", the model " + (model_.red ? "red" : "green");
  return Move(expect);
}

// Home and End go to the ends of the whole line, with Shift selecting from
// where the caret was; Ctrl+C copies exactly the selected text.
std::string SessionChecks::Move(const Expectation& expect) {
  if (expect.moved == nullptr) return {};
  const TEdit& line = *expect.moved;
  const std::string move = expect.movedWith;
  const int length = line.Text().Length();
  const int start = line.SelStart();
  const int selected = line.SelLength();
  auto expectRange = [&](int lo, int hi) -> std::string {
    if (start == lo && selected == hi - lo) return {};
    return move + " in " + line.Name().Bytes() + " selected " + std::to_string(start) + "+" +
           std::to_string(selected) + ", expected " + std::to_string(lo) + "+" + std::to_string(hi - lo);
  };
  if (move == "Home") return expectRange(0, 0);
  if (move == "End") return expectRange(length, length);
  if (move == "Shift+Home") return expectRange(0, expect.anchorBefore);
  if (move == "Shift+End") return expectRange(expect.anchorBefore, length);
  if (move == "Ctrl+C" && selected > 0 && QApplication::clipboard()->text() != forms::ToQt(line.SelText()))
    return "Ctrl+C in " + line.Name().Bytes() + " copied another text than the selection";
  return {};
}

}  // namespace session
