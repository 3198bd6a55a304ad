#include "SessionEvents.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <climits>
#include <cstdint>
#include <random>

#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "forms/qt/QtText.h"

namespace session {
namespace {

struct KeyPress {
  Qt::Key key;
  QString text;
  Qt::KeyboardModifiers modifiers;
  std::string name;
};

// What a keyboard sends for the character of the Windows-1251 byte.
KeyPress KeyOfByte(unsigned char b, bool alternative) {
  auto ctrl = [&](int key) {
    return KeyPress{Qt::Key(key), QString(QChar(static_cast<char16_t>(b))), Qt::ControlModifier, "Ctrl+key " + Hex(b)};
  };
  switch (b) {
    case 0: return ctrl(alternative ? Qt::Key_At : Qt::Key_Space);
    case 8: return alternative ? ctrl(Qt::Key_H) : KeyPress{Qt::Key_Backspace, "\b", Qt::NoModifier, "Backspace"};
    case 13:
      return alternative ? KeyPress{Qt::Key_Enter, "\r", Qt::KeypadModifier, "keypad Enter"}
                         : KeyPress{Qt::Key_Return, "\r", Qt::NoModifier, "Enter"};
    case 27:
      return alternative ? ctrl(Qt::Key_BracketLeft) : KeyPress{Qt::Key_Escape, "\x1b", Qt::NoModifier, "Escape"};
    case 28: return ctrl(Qt::Key_Backslash);
    case 29: return ctrl(Qt::Key_BracketRight);
    case 30: return ctrl(Qt::Key_AsciiCircum);
    case 31: return ctrl(Qt::Key_Underscore);
    case ' ': return {Qt::Key_Space, " ", Qt::NoModifier, "Space"};
    case 0x7F: return {Qt::Key_Delete, QString(QChar(0x7F)), Qt::NoModifier, "Delete"};
    default: break;
  }
  if (b < 32) return ctrl(Qt::Key_A + b - 1);
  const QChar ch = CharOf(b);
  const Qt::KeyboardModifiers shift = ch.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
  return {Qt::Key(ch.toUpper().unicode()), QString(ch), shift, "key " + Hex(b)};
}

// Characters that Windows-1251 lacks: they type as '?'.
KeyPress KeyWithoutByte(unsigned pick) {
  static const char32_t kChars[] = {0x4E2D, 0x6F22, 0x3042, 0xAC00, 0x1F600, 0x1F680, 0x00E9, 0x00DF, 0x03B1, 0x05D0};
  const char32_t c = kChars[pick % std::size(kChars)];
  const QString text = QString::fromUcs4(&c, 1);
  const Qt::Key key = c > 0xFFFF ? Qt::Key_unknown : Qt::Key(QChar(static_cast<char16_t>(c)).toUpper().unicode());
  return {key, text, Qt::NoModifier, "key U+" + Hex(static_cast<unsigned>(c)).substr(2)};
}

// The main menu's shortcuts, as the menu declares them.
TMenuItem* ShortcutItem(const KeyPress& k) {
  if (k.modifiers != Qt::ControlModifier) return nullptr;
  switch (k.key) {
    case Qt::Key_S: return Form1->N2;
    case Qt::Key_Z: return Form1->N3;
    case Qt::Key_A: return Form1->N9;
    case Qt::Key_U: return Form1->N10;
    default: return nullptr;
  }
}

}  // namespace

class SessionEvents::Drawer {
 public:
  Drawer(std::uint64_t seed, bool longLines, SessionModel& model, const TrainerControls& controls)
      : rng_(seed), longLines_(longLines), model_(model), controls_(controls) {}

  // Picks an event the user (or the message loop) can cause now, runs it and
  // says what it must do; false when the picked one is not possible now.
  bool Draw(Expectation& expect, std::string& what) {
    unsigned roll = Below(10000);
    auto take = [&](unsigned weight) {
      if (roll < weight) return true;
      roll -= weight;
      return false;
    };
    if (longLines_ && take(400)) return MoveInALine(expect, what);
    if (take(3400)) {
      const unsigned char b = static_cast<unsigned char>(Below(256));
      if (longLines_ && b == 0x1A) return false;  // Ctrl+Z, Finish: rare here
      return Press(KeyOfByte(b, Chance(500)), b, expect, what);
    }
    if (take(2200)) {  // the target, as a user would mostly type it
      const AnsiString target = Form1->Label4->Caption();
      if (target.Length() != 1) return false;
      const auto t = static_cast<unsigned char>(target[1]);
      const unsigned char b = Chance(500) ? Small(t) : t;
      return Press(KeyOfByte(b, Chance(500)), b, expect, what);
    }
    if (take(250)) return Press(KeyWithoutByte(Below(100)), '?', expect, what);
    if (take(500)) {
      static const KeyPress kMoves[] = {
          {Qt::Key_Tab, "\t", Qt::NoModifier, "Tab"}, {Qt::Key_Backtab, "", Qt::ShiftModifier, "Shift+Tab"},
          {Qt::Key_Left, "", Qt::NoModifier, "Left"}, {Qt::Key_Right, "", Qt::NoModifier, "Right"},
          {Qt::Key_Up, "", Qt::NoModifier, "Up"},     {Qt::Key_Down, "", Qt::NoModifier, "Down"},
          // Keys that type nothing.
          {Qt::Key_Home, "", Qt::NoModifier, "Home"}, {Qt::Key_End, "", Qt::NoModifier, "End"},
          {Qt::Key_PageUp, "", Qt::NoModifier, "PageUp"}, {Qt::Key_PageDown, "", Qt::NoModifier, "PageDown"},
          {Qt::Key_F1, "", Qt::NoModifier, "F1"}, {Qt::Key_Insert, "", Qt::NoModifier, "Insert"},
          {Qt::Key_Shift, "", Qt::ShiftModifier, "Shift"}, {Qt::Key_CapsLock, "", Qt::NoModifier, "Caps Lock"},
      };
      return Press(kMoves[Below(std::size(kMoves))], 0, expect, what, false);
    }
    if (take(150)) return Click(what);
    if (take(1300)) {
      if (!Form1->Timer1->Enabled()) return false;  // a stopped timer delivers nothing
      what = "Form1.Timer1 tick";
      expect.present = model_.running;
      ++model_.counts.ticks;
      Form1->Timer1->Tick();
      return true;
    }
    if (take(300)) {
      if (!Form2->Timer1->Enabled()) return false;
      what = "Form2.Timer1 tick";
      Form2->Timer1->Tick();
      return true;
    }
    if (take(150)) return Press({Qt::Key_S, "\x13", Qt::ControlModifier, "Ctrl+S"}, 0x13, expect, what);
    if (take(150)) {
      what = "menu Start";
      if (!model_.running) model_.BeginExercise(expect);
      Form1->N2->Click();
      return true;
    }
    const unsigned finishWeight = longLines_ ? 1 : 30;
    if (take(finishWeight)) return Press({Qt::Key_Z, "\x1a", Qt::ControlModifier, "Ctrl+Z"}, 0x1A, expect, what);
    if (take(finishWeight)) {
      what = "menu Finish";
      if (model_.running) model_.EndExercise(expect);
      Form1->N3->Click();
      return true;
    }
    if (take(150)) {
      const unsigned n = Below(TForm1::LevelCount);
      what = "level YR" + std::to_string(n + 1);
      model_.level = static_cast<int>(n);
      controls_.levels[n]->Click();
      return true;
    }
    if (take(25)) {
      const bool russian = Chance(500);
      what = russian ? "layout Russian (N13)" : "layout English (N12)";
      if (russian != model_.russian) ++model_.layoutChanges;
      model_.russian = russian;
      (russian ? Form1->N13 : Form1->N12)->Click();
      return true;
    }
    if (take(100)) {
      static const int kOutside[] = {0, -1, -100, 101, 1000, INT_MIN, INT_MAX};
      const int position = Chance(800) ? static_cast<int>(Below(100)) + 1 : kOutside[Below(std::size(kOutside))];
      what = "speed " + std::to_string(position);
      Form3->TrackBar1->SetPosition(position);
      return true;
    }
    if (take(120)) return EnterAutoDetectionText(expect, what);
    if (take(50)) {
      if (!Form2->Visible()) return false;
      what = "auto-detection Start (Form2.Button1)";
      Form2->Button1->Click();
      return true;
    }
    if (take(2)) return PasteMegabyte(what);
    if (take(200)) return ShowOrHide(expect, what);
    if (take(60)) return ActivateAWindow(what);
    if (take(5)) {
      // PATH holds only an empty directory: no opener is found, none runs.
      what = "menu Help (N5)";
      Form1->N5->Click();
      return true;
    }
    if (take(80)) {
      what = "message loop turn";
      QApplication::processEvents();
      return true;
    }
    return false;
  }

  // A key press to whatever holds the focus; `typed` is the byte it types on
  // an on-screen key, when `types` says it types at all.
  bool Press(const KeyPress& k, unsigned char typed, Expectation& expect, std::string& what, bool types = true) {
    QWidget* to = QApplication::focusWidget();
    if (to == nullptr) to = QApplication::activeWindow();
    if (to == nullptr) return false;  // nothing of the trainer's has the keyboard
    what = k.name + " to " +
           (to->objectName().isEmpty() ? to->metaObject()->className() : to->objectName().toStdString()) + " of " +
           to->window()->windowTitle().toStdString();
    // The main window's shortcuts work while it is active and the item enabled.
    TMenuItem* shortcut = to->window() == Form1->Window() ? ShortcutItem(k) : nullptr;
    const bool chosen = shortcut != nullptr && (shortcut == Form1->N2   ? !model_.running
                                                : shortcut == Form1->N3 ? model_.running
                                                                        : true);
    if (chosen) {
      what += " (shortcut)";
      if (shortcut == Form1->N2) model_.BeginExercise(expect);
      if (shortcut == Form1->N3) model_.EndExercise(expect);
      if (shortcut == Form1->N9) expect.shown = Form2;
      if (shortcut == Form1->N10) expect.shown = Form3;
    } else if (types && model_.running && controls_.IsKey(to)) {
      expect.judged = expect.present = true;
      expect.typed = typed;
      ++model_.counts.judged;
      if (AnsiString(static_cast<char>(Capital(typed))) != Form1->Label4->Caption()) {
        ++model_.errors;
        ++model_.counts.wrong;
      }
    }
    ++model_.counts.keysTo[to->window() == Form1->Window()   ? 0
                     : to->window() == Form2->Window() ? 1
                     : to->window() == Form3->Window() ? 2
                                                       : 3];
    QTest::sendKeyEvent(QTest::Click, to, k.key, k.text, k.modifiers);
    return true;
  }

  // A window comes to the front as a click on it makes it: the window
  // system's answer arrives with the next turn of the message loop.
  static void Activate(QWidget* window) {
    if (QApplication::activeWindow() == window) return;
    window->activateWindow();
    QApplication::processEvents();
  }

  // A click into a line, on an on-screen key, on "Начать" or on the regulator's track.
  bool Click(std::string& what) {
    const unsigned pick = Below(10);
    TControl* target = pick < 4   ? static_cast<TControl*>(Form1->Edit1)
                       : pick < 6 ? static_cast<TControl*>(Form1->Edit2)
                       : pick < 7 ? static_cast<TControl*>(Form2->Edit1)
                       : pick < 8 ? static_cast<TControl*>(Form2->Button1)
                       : pick < 9 ? static_cast<TControl*>(Form3->TrackBar1)
                                  : nullptr;
    QWidget* widget = target ? target->Widget() : controls_.keys[Below(TForm1::KeyCount)];
    if (!widget->window()->isVisible()) return false;
    what = "click on " + widget->objectName().toStdString() + " of " + widget->window()->windowTitle().toStdString();
    Activate(widget->window());
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier,
                      QPoint(static_cast<int>(Below(static_cast<unsigned>(widget->width()))), widget->height() / 2));
    return true;
  }

  bool EnterAutoDetectionText(Expectation& expect, std::string& what) {
    if (!Form2->Visible()) return false;
    static const AnsiString kAccepted[] = {"автоопределение"_cp, "Автоопределение"_cp, "АВТООПРЕДЕЛЕНИЕ"_cp};
    // Near misses (Latin А and а among them), nothing, and the button's caption.
    static const AnsiString kRejected[] = {"автоОпределение"_cp, " автоопределение"_cp, "автоопределение "_cp,
                                           "AВТООПРЕДЕЛЕНИЕ"_cp, "автоопределени"_cp,   "aвтоопределение"_cp,
                                           "",                   "?",                   "Начать"_cp};
    const AnsiString& text =
        Chance(400) ? kAccepted[Below(std::size(kAccepted))] : kRejected[Below(std::size(kRejected))];
    what = "auto-detection text \"" + forms::ToQt(text).toStdString() + "\"";
    expect.active = QApplication::activeWindow();  // the result's message box gives it back
    Form2->Edit1->SetText(text);
    return true;
  }

  bool PasteMegabyte(std::string& what) {
    if (!Form2->Visible()) return false;
    static const char* const kKinds[] = {"the word over and over", "the word, then one letter", "mixed characters"};
    const unsigned kind = Below(3);
    what = std::string("paste a megabyte (") + kKinds[kind] + ") into Form2.Edit1";
    QApplication::clipboard()->setText(Megabyte(kind));
    static_cast<QLineEdit*>(Form2->Edit1->Widget())->paste();
    return true;
  }

  // Built once each: making a megabyte costs more than pasting it.
  QString Megabyte(unsigned kind) {
    static std::array<QString, 3> texts;
    QString& text = texts[kind];
    if (!text.isEmpty()) return text;
    constexpr qsizetype kMegabyte = 1 << 20;
    const QString word = QString::fromUtf8("автоопределение");
    text.reserve(kMegabyte + 2);
    if (kind == 0) {
      while (text.size() < kMegabyte) text += word;
    } else if (kind == 1) {
      text = word + QString(kMegabyte, QChar(0x0435));
    } else {
      while (text.size() < kMegabyte) {
        const unsigned pick = Below(300);
        text += pick < 256 ? QString(CharOf(static_cast<unsigned char>(pick))) : KeyWithoutByte(pick).text;
      }
    }
    return text;
  }

  bool ShowOrHide(Expectation& expect, std::string& what) {
    const std::pair<TMenuItem*, TForm*> items[] = {{Form1->N6, AboutBox}, {Form1->N9, Form2}, {Form1->N10, Form3}};
    switch (const unsigned pick = Below(7)) {
      case 0:
      case 1:
      case 2: {
        const auto& [item, form] = items[pick];
        what = "menu " + item->Name().Bytes() + " shows " + form->Name().Bytes();
        expect.shown = form;
        item->Click();
        return true;
      }
      case 3:
      case 4:
      case 5: {
        // The main window's close box ends the program, as Exit does: not drawn.
        TForm* forms[] = {Form2, Form3, AboutBox};
        TForm* form = forms[Below(3)];
        if (!form->Visible()) return false;
        what = "close box of " + form->Name().Bytes();
        expect.hidden = form;
        form->Window()->close();
        return true;
      }
      default:
        if (!AboutBox->Visible()) return false;
        what = "About OK";
        expect.hidden = AboutBox;
        AboutBox->OKButton->Click();
        return true;
    }
  }

  bool ActivateAWindow(std::string& what) {
    TForm* forms[] = {Form1, Form2, Form3, AboutBox};
    TForm* form = forms[Below(4)];
    if (!form->Visible()) return false;
    what = "activate " + form->Name().Bytes();
    Activate(form->Window());
    return true;
  }

  // The user clicks into one of the two lines and moves the caret or the
  // selection with a key; Ctrl+C copies the selection.
  bool MoveInALine(Expectation& expect, std::string& what) {
    struct Move {
      Qt::Key key;
      Qt::KeyboardModifiers modifiers;
      const char* name;
    };
    static const Move kMoves[] = {
        {Qt::Key_Home, Qt::NoModifier, "Home"},          {Qt::Key_End, Qt::NoModifier, "End"},
        {Qt::Key_Home, Qt::ShiftModifier, "Shift+Home"}, {Qt::Key_End, Qt::ShiftModifier, "Shift+End"},
        {Qt::Key_Left, Qt::NoModifier, "Left"},          {Qt::Key_Right, Qt::NoModifier, "Right"},
        {Qt::Key_Left, Qt::ShiftModifier, "Shift+Left"}, {Qt::Key_Right, Qt::ShiftModifier, "Shift+Right"},
        {Qt::Key_Left, Qt::ControlModifier, "Ctrl+Left"}, {Qt::Key_C, Qt::ControlModifier, "Ctrl+C"},
    };
    TEdit* line = Chance(500) ? Form1->Edit1 : Form1->Edit2;
    QWidget* widget = line->Widget();
    if (!widget->window()->isVisible()) return false;
    if (!line->Focused() || Chance(100)) {
      Activate(widget->window());
      QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier,
                        QPoint(static_cast<int>(Below(static_cast<unsigned>(widget->width()))), widget->height() / 2));
    }
    const Move& move = kMoves[Below(std::size(kMoves))];
    // A window's shortcut takes its keys first, also in a line.
    const KeyPress press{move.key, "", move.modifiers, move.name};
    if (ShortcutItem(press) != nullptr) return false;
    what = std::string(move.name) + " in " + widget->objectName().toStdString();
    const int caret = line->SelStart() + (CaretAtSelectionEnd(*line) ? line->SelLength() : 0);
    const int anchor = line->SelLength() == 0 ? caret : (caret == line->SelStart() ? caret + line->SelLength() : line->SelStart());
    QTest::sendKeyEvent(QTest::Click, widget, move.key, QString(), move.modifiers);
    expect.moved = line;
    expect.movedWith = move.name;
    expect.anchorBefore = anchor;
    expect.caretBefore = caret;
    return true;
  }

 private:
  unsigned Below(unsigned n) { return static_cast<unsigned>(rng_() % n); }
  bool Chance(unsigned perMille) { return Below(1000) < perMille; }

  std::mt19937_64 rng_;
  bool longLines_;
  SessionModel& model_;
  const TrainerControls& controls_;
};

SessionEvents::SessionEvents(std::uint64_t seed, bool longLines, SessionModel& model, const TrainerControls& controls)
    : drawer_(std::make_unique<Drawer>(seed, longLines, model, controls)) {}

SessionEvents::~SessionEvents() = default;

void SessionEvents::Next(Expectation& expect, std::string& what) {
  while (!drawer_->Draw(expect, what)) {
  }
}

}  // namespace session
