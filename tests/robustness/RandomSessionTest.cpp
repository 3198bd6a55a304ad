// Long random sessions of every input the trainer takes, checked after every
// event against a model of what the trainer must show. The seed is printed;
// QUORAVEX_ROBUSTNESS_SEED replays a run and QUORAVEX_ROBUSTNESS_EVENTS sets
// its length. The program's own draws (std::rand) are seeded from it too, and
// the real timers are muted so that only the run's ticks arrive: a replay
// takes the same path. In the long-line run exercises are rarely finished,
// the lines grow to thousands of letters and the user moves about in them;
// after every event both lines, the typed line's colour and, at Finish, the
// report equal a plain model of whole strings.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Project1.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "forms/qt/LongLine.h"
#include "forms/qt/QtText.h"
#include "support/ModalWatcher.h"

namespace {

constexpr std::uint64_t kDefaultSeed = 0x51A7E5EEDull;
constexpr long kDefaultEvents = 100000;
constexpr long kDefaultLongLineEvents = 40000;

QChar CharOf(unsigned char b) { return QChar(static_cast<char16_t>(cp1251::ToUnicode(b))); }

// The capital the trainer must judge a typed byte as: Latin a-z and Cyrillic
// а-я and ё; any other byte as it is.
unsigned char Capital(unsigned char b) {
  if ((b >= 'a' && b <= 'z') || b >= 0xE0) return static_cast<unsigned char>(b - 32);
  if (b == 0xB8) return 0xA8;
  return b;
}

// Other letters (ў, є, ї, ...) may show as they are or as their capital: no
// level has them, so either way they are wrong.
bool MayShowAs(unsigned char typed, unsigned char shown) {
  if (shown == Capital(typed)) return true;
  const QChar ch = CharOf(typed);
  return ch.isLower() && cp1251::FromUnicode(ch.toUpper().unicode()) == shown;
}

unsigned char Small(unsigned char b) {
  if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDF)) return static_cast<unsigned char>(b + 32);
  if (b == 0xA8) return 0xB8;
  return b;
}

std::string Hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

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

std::uint64_t FromEnvironment(const char* name, std::uint64_t fallback, bool& ok) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  char* end = nullptr;
  const std::uint64_t value = std::strtoull(text, &end, 0);
  ok = *end == '\0';
  return value;
}

// What one event must do, as far as the checks go.
struct Expectation {
  bool start = false;         // an exercise begins
  bool finish = false;        // the exercise ends with its report
  bool judged = false;        // a key press reached an on-screen key during an exercise
  bool present = false;       // a new target is presented
  unsigned char typed = 0;    // the byte of the judged key
  TForm* shown = nullptr;     // a window the event shows
  TForm* hidden = nullptr;    // a window the event hides
  QWidget* active = nullptr;  // the window active before: a message box gives it back
  const TEdit* moved = nullptr;  // a line the user moved about in
  const char* movedWith = "";
  int anchorBefore = 0;
  int caretBefore = 0;
};

class Session {
 public:
  Session(std::uint64_t seed, bool longLines) : rng_(seed), longLines_(longLines) {
    for (int n = 1; n <= TForm1::KeyCount; ++n)
      keys_[static_cast<std::size_t>(n - 1)] =
          dynamic_cast<TButton&>(*Form1->FindComponent("Button" + IntToStr(n))).Widget();
    for (int n = 1; n <= TForm1::LevelCount; ++n)
      levels_[static_cast<std::size_t>(n - 1)] = &dynamic_cast<TMenuItem&>(*Form1->FindComponent("YR" + IntToStr(n)));
    watcher_.onShown = [this](const ShownBox& box) {
      if (box.icon == QMessageBox::Critical) shownErrors_.push_back(box.text.toStdString());
    };
  }

  // Runs one event and checks the trainer after it; the broken rule, or "".
  std::string Step() {
    Expectation expect;
    const AnsiString typedBefore = Form1->Edit2->Text();
    const AnsiString targetBefore = Form1->Label4->Caption();
    const std::size_t boxesBefore = watcher_.boxes().size();
    std::string what;
    while (!Draw(expect, what)) {
    }
    recent_.push_back(what);
    if (recent_.size() > 16) recent_.pop_front();
    // What the event loop does next, but for timers, which the session drives
    // itself: the activation handed back after a box, for one.
    QCoreApplication::sendPostedEvents();
    std::string broken = Check(expect, typedBefore, targetBefore);
    if (broken.empty()) broken = CheckLines(expect, boxesBefore);
    return broken;
  }

  // The longest the lines have been.
  std::size_t longestLine() const { return longest_; }

  std::string Recent() const {
    std::string text;
    for (const std::string& what : recent_) text += "  " + what + "\n";
    return text;
  }

  struct Counts {
    long judged = 0, wrong = 0, exercises = 0, ticks = 0, boxes = 0;
    std::array<long, 4> keysTo{};  // key presses to the main, auto-detection, regulator and About windows
  };
  Counts counts() const {
    Counts c = counts_;
    c.boxes = static_cast<long>(watcher_.boxes().size());
    return c;
  }

 private:
  unsigned Below(unsigned n) { return static_cast<unsigned>(rng_() % n); }
  bool Chance(unsigned perMille) { return Below(1000) < perMille; }

  bool IsKey(const QWidget* w) const { return std::find(keys_.begin(), keys_.end(), w) != keys_.end(); }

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
      expect.present = running_;
      ++counts_.ticks;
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
      if (!running_) BeginExercise(expect);
      Form1->N2->Click();
      return true;
    }
    const unsigned finishWeight = longLines_ ? 1 : 30;
    if (take(finishWeight)) return Press({Qt::Key_Z, "\x1a", Qt::ControlModifier, "Ctrl+Z"}, 0x1A, expect, what);
    if (take(finishWeight)) {
      what = "menu Finish";
      if (running_) EndExercise(expect);
      Form1->N3->Click();
      return true;
    }
    if (take(150)) {
      const unsigned n = Below(TForm1::LevelCount);
      what = "level YR" + std::to_string(n + 1);
      level_ = static_cast<int>(n);
      levels_[n]->Click();
      return true;
    }
    if (take(25)) {
      const bool russian = Chance(500);
      what = russian ? "layout Russian (N13)" : "layout English (N12)";
      if (russian != russian_) ++layoutChanges_;
      russian_ = russian;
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

  void BeginExercise(Expectation& expect) {
    expect.start = expect.present = true;
    expect.active = QApplication::activeWindow();
    running_ = true;
    errors_ = 0;
    ++counts_.exercises;
  }

  void EndExercise(Expectation& expect) {
    expect.finish = true;
    expect.active = QApplication::activeWindow();
    running_ = false;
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
    const bool chosen = shortcut != nullptr && (shortcut == Form1->N2   ? !running_
                                                : shortcut == Form1->N3 ? running_
                                                                        : true);
    if (chosen) {
      what += " (shortcut)";
      if (shortcut == Form1->N2) BeginExercise(expect);
      if (shortcut == Form1->N3) EndExercise(expect);
      if (shortcut == Form1->N9) expect.shown = Form2;
      if (shortcut == Form1->N10) expect.shown = Form3;
    } else if (types && running_ && IsKey(to)) {
      expect.judged = expect.present = true;
      expect.typed = typed;
      ++counts_.judged;
      if (AnsiString(static_cast<char>(Capital(typed))) != Form1->Label4->Caption()) {
        ++errors_;
        ++counts_.wrong;
      }
    }
    ++counts_.keysTo[to->window() == Form1->Window()   ? 0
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
    QWidget* widget = target ? target->Widget() : keys_[Below(TForm1::KeyCount)];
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

  static bool CaretAtSelectionEnd(const TEdit& line) {
    const auto* edit = static_cast<const QLineEdit*>(line.Widget());
    return edit->hasSelectedText() && edit->cursorPosition() != edit->selectionStart();
  }

  // Each line against the model: its whole text, the part its widget holds,
  // the newest letter in view after an append, the typed line's colour, the
  // user's caret moves, what assistive technology reads, and Finish's report.
  std::string CheckLines(const Expectation& expect, std::size_t boxesBefore) {
    if (expect.start) {
      targetModel_.clear();
      typedModel_.clear();
      redModel_ = false;
    }
    if (expect.judged) {
      typedModel_ += Form1->Label5->Caption().Bytes();
      redModel_ = redModel_ || typedModel_ != targetModel_;
    }
    if (expect.present) targetModel_ += Form1->Label4->Caption().Bytes();
    if (expect.finish) {
      if (!targetModel_.empty()) targetModel_.pop_back();
      std::vector<QString> report = {forms::ToQt("Вы сделали "_cp + IntToStr(errors_) + " ошибок"_cp)};
      if (targetModel_ != typedModel_) report.push_back(forms::ToQt("Введенный вами текст не совпадает с нужным"_cp));
      const auto& boxes = watcher_.boxes();
      std::vector<QString> shown;
      for (std::size_t i = boxesBefore; i < boxes.size(); ++i) shown.push_back(boxes[i].text);
      if (shown != report)
        return "Finish reported " + std::to_string(shown.size()) + " boxes, first \"" +
               (shown.empty() ? std::string() : shown.front().toStdString()) + "\", expected " +
               std::to_string(report.size()) + ", first \"" + report.front().toStdString() + "\"";
    }
    longest_ = std::max({longest_, targetModel_.size(), typedModel_.size()});

    const std::pair<TEdit*, const std::string*> lines[] = {{Form1->Edit1, &targetModel_}, {Form1->Edit2, &typedModel_}};
    for (const auto& [line, model] : lines) {
      const std::string name = line->Name().Bytes();
      // Viewed, not taken whole: Bytes() would stop the line's appends in place.
      const std::string_view whole = line->Text().View();
      if (whole != *model)
        return name + " holds " + std::to_string(whole.size()) + " characters, the model " +
               std::to_string(model->size()) + (whole.size() == model->size() ? ", and they differ" : "");
      const auto* edit = static_cast<const QLineEdit*>(line->Widget());
      const forms::LongLine* part = forms::LongLine::Of(edit);
      if (part == nullptr) return name + " is not a long line";
      const QString shown = edit->text();
      if (forms::ToQt(line->Text().SubString(part->Offset() + 1, static_cast<int>(shown.size()))) != shown ||
          static_cast<std::size_t>(part->Offset()) + static_cast<std::size_t>(shown.size()) > whole.size())
      {
        const QString want = forms::ToQt(line->Text().SubString(part->Offset() + 1, static_cast<int>(shown.size())));
        qsizetype at = 0;
        while (at < shown.size() && at < want.size() && shown[at] == want[at]) ++at;
        return name + "'s widget holds other text than the line from " + std::to_string(part->Offset()) + ": at " +
               std::to_string(at) + " of " + std::to_string(shown.size()) + "/" + std::to_string(want.size()) + " U+" +
               Hex(at < shown.size() ? shown[at].unicode() : 0) + " for U+" + Hex(at < want.size() ? want[at].unicode() : 0);
      }
      if (edit->selectedText() != forms::ToQt(line->SelText())) return name + "'s selection differs from its widget's";
      const bool appended = line == Form1->Edit1 ? expect.present : expect.judged;
      if (appended) {
        if (line->SelStart() != line->Text().Length() || line->SelLength() != 0)
          return name + ": the caret is not after the newest letter";
        // The field scrolls to the caret as it paints; painting is the dear part of the check.
        if (events_ % 64 == 0) {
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
    if (colour != (redModel_ ? clRed : clGreen))
      return std::string("typed line ") + (colour == clRed ? "red" : colour == clGreen ? "green" : "of another colour") +
             ", the model " + (redModel_ ? "red" : "green");
    return CheckMove(expect);
  }

  // Home and End go to the ends of the whole line, with Shift selecting from
  // where the caret was; Ctrl+C copies exactly the selected text.
  std::string CheckMove(const Expectation& expect) {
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

  std::string Check(const Expectation& expect, const AnsiString& typedBefore, const AnsiString& targetBefore) {
    if (!shownErrors_.empty()) return "the exception display showed: " + shownErrors_.front();
    const bool idle = Form1->N2->Enabled();
    if (idle == Form1->N3->Enabled()) return std::string("Start and Finish both ") + (idle ? "enabled" : "disabled");
    if (idle == running_) return running_ ? "no exercise runs where one must" : "an exercise runs where none must";
    if (Form1->Timer1->Enabled() != running_) return "Form1.Timer1 runs outside an exercise or stopped within one";
    if (Form1->N12->Checked() == Form1->N13->Checked()) return "not exactly one layout item checked";
    if (Form1->N13->Checked() != russian_) return "the checked layout is not the chosen one";
    int checkedLevels = 0;
    for (const TMenuItem* level : levels_) checkedLevels += level->Checked() ? 1 : 0;
    if (checkedLevels != 1) return std::to_string(checkedLevels) + " level items checked";
    if (!levels_[static_cast<std::size_t>(level_)]->Checked()) return "the checked level is not the chosen one";
    if (KeyList->Count() != 142 + 34 * layoutChanges_)
      return "KeyList holds " + std::to_string(KeyList->Count()) + " entries after " + std::to_string(layoutChanges_) +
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
    if (Form1->Label2->Caption() != IntToStr(errors_))
      return "error counter " + forms::ToQt(Form1->Label2->Caption()).toStdString() + ", expected " +
             std::to_string(errors_) + " (target before " +
             Hex(static_cast<unsigned char>(targetBefore.IsEmpty() ? 0 : targetBefore[1])) + ")";

    if (expect.shown && !expect.shown->Visible()) return expect.shown->Name().Bytes() + " not shown";
    if (expect.hidden && expect.hidden->Visible()) return expect.hidden->Name().Bytes() + " not hidden";
    if (expect.active && expect.active->isVisible() && QApplication::activeWindow() != expect.active)
      return "the message box left another window active than before it";
    if (expect.present) {
      const AnsiString target = Form1->Label4->Caption();
      // Ё and the comma have no key of their own in the Russian layout.
      const bool keyless = russian_ && (target == "Ё"_cp || target == ",");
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

  std::mt19937_64 rng_;
  bool longLines_;
  std::array<QWidget*, TForm1::KeyCount> keys_{};
  std::array<TMenuItem*, TForm1::LevelCount> levels_{};
  ModalWatcher watcher_;
  std::vector<std::string> shownErrors_;
  std::deque<std::string> recent_;

  // The model: what the trainer must be showing.
  bool running_ = false;
  bool russian_ = false;
  int level_ = 0;  // index of the checked level item
  int errors_ = 0;
  int layoutChanges_ = 0;
  Counts counts_;
  // The lines as plain strings: every target presented and every character
  // judged since Start, and whether any press found them different.
  std::string targetModel_;
  std::string typedModel_;
  bool redModel_ = false;
  std::size_t longest_ = 0;
  long events_ = 0;
};

// The offscreen platform says so for every window shown and raised.
QtMessageHandler previousHandler = nullptr;
void QuietOffscreen(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (!message.startsWith(QLatin1String("This plugin does not support"))) previousHandler(type, context, message);
}

class RandomSession : public ::testing::Test {
 protected:
  void SetUp() override {
    previousHandler = qInstallMessageHandler(QuietOffscreen);
    ASSERT_TRUE(emptyBin.isValid() && work.isValid());
    // Help finds a Help.txt to open, and no opener to open it with.
    QFile help(work.filePath("Help.txt"));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    path = qgetenv("PATH");
    home = QDir::currentPath();
    qputenv("PATH", emptyBin.path().toLocal8Bit());
    ASSERT_TRUE(QDir::setCurrent(work.path()));

    StartProject();
    Form1->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1->Window()));
    // Ticks come from the run alone.
    Form1->Timer1->Handle()->blockSignals(true);
    Form2->Timer1->Handle()->blockSignals(true);
  }

  void TearDown() override {
    Application->DestroyForms();
    qputenv("PATH", path);
    QDir::setCurrent(home);
    qInstallMessageHandler(previousHandler);
  }

  QTemporaryDir emptyBin;
  QTemporaryDir work;
  QByteArray path;
  QString home;
};

struct SessionRun {
  long events = 0;
  Session::Counts counts;
  std::size_t longestLine = 0;
};

// Runs a session of `defaultEvents` events (or QUORAVEX_ROBUSTNESS_EVENTS);
// what it did, or nothing after a failure.
std::optional<SessionRun> RunSession(bool longLines, long defaultEvents) {
  bool seedOk = true;
  bool eventsOk = true;
  const std::uint64_t seed = FromEnvironment("QUORAVEX_ROBUSTNESS_SEED", kDefaultSeed, seedOk);
  const auto events = static_cast<long>(FromEnvironment("QUORAVEX_ROBUSTNESS_EVENTS", static_cast<std::uint64_t>(defaultEvents), eventsOk));
  EXPECT_TRUE(seedOk) << "QUORAVEX_ROBUSTNESS_SEED is not a number";
  EXPECT_TRUE(eventsOk && events > 0) << "QUORAVEX_ROBUSTNESS_EVENTS is not a positive number";
  if (!seedOk || !eventsOk || events <= 0) return std::nullopt;
  std::printf("[   seed   ] QUORAVEX_ROBUSTNESS_SEED=%llu, %ld events\n", static_cast<unsigned long long>(seed),
              events);
  std::fflush(stdout);
  std::srand(static_cast<unsigned>(seed));

  Session session(seed, longLines);
  const auto began = std::chrono::steady_clock::now();
  for (long i = 0; i < events; ++i) {
    const std::string broken = session.Step();
    if (!broken.empty()) {
      ADD_FAILURE() << "seed " << seed << ", event " << i << ": " << broken << "\nlast events, the failing one last:\n"
             << session.Recent() << "replay: QUORAVEX_ROBUSTNESS_SEED=" << seed
             << " QUORAVEX_ROBUSTNESS_EVENTS=" << i + 1;
      return std::nullopt;
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  const Session::Counts c = session.counts();
  std::printf(
      "[  session ] %ld events in %.1f s: %ld exercises, %ld judged keys (%ld wrong), %ld ticks, %ld boxes;\n"
      "[  session ] key presses to the main window %ld, auto-detection %ld, regulator %ld, About %ld\n",
      events, seconds, c.exercises, c.judged, c.wrong, c.ticks, c.boxes, c.keysTo[0], c.keysTo[1], c.keysTo[2],
      c.keysTo[3]);
  return SessionRun{events, c, session.longestLine()};
}

TEST_F(RandomSession, EveryEventKeepsTheTrainerConsistent) {
  const std::optional<SessionRun> run = RunSession(false, kDefaultEvents);
  if (!run) return;
  // A run that never typed into an exercise would have checked little.
  EXPECT_GT(run->counts.judged, run->events / 10);
  EXPECT_GT(run->counts.exercises, run->events / 5000);
}

TEST_F(RandomSession, LongLinesStayExact) {
  const std::optional<SessionRun> run = RunSession(true, kDefaultLongLineEvents);
  if (!run) return;
  std::printf("[  session ] the longest line held %zu characters\n", run->longestLine);
  // Lines far longer than any part a widget holds, and more than one report.
  EXPECT_GT(run->longestLine, 2000u);
  EXPECT_GE(run->counts.exercises, 2);
}

}  // namespace
