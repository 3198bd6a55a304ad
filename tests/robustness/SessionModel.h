#pragma once
// The random session's model: the rules it judges typed bytes by, what one
// event must do, and what the trainer must be showing after it.
#include <QChar>
#include <QLineEdit>
#include <QWidget>
#include <array>
#include <cstdio>
#include <string>

#include "Unit1.h"

namespace session {

inline QChar CharOf(unsigned char b) { return QChar(static_cast<char16_t>(cp1251::ToUnicode(b))); }

// The capital the trainer must judge a typed byte as: Latin a-z and Cyrillic
// а-я and ё; any other byte as it is.
inline unsigned char Capital(unsigned char b) {
  if ((b >= 'a' && b <= 'z') || b >= 0xE0) return static_cast<unsigned char>(b - 32);
  if (b == 0xB8) return 0xA8;
  return b;
}

// Other letters (ў, є, ї, ...) may show as they are or as their capital: no
// level has them, so either way they are wrong.
inline bool MayShowAs(unsigned char typed, unsigned char shown) {
  if (shown == Capital(typed)) return true;
  const QChar ch = CharOf(typed);
  return ch.isLower() && cp1251::FromUnicode(ch.toUpper().unicode()) == shown;
}

inline unsigned char Small(unsigned char b) {
  if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDF)) return static_cast<unsigned char>(b + 32);
  if (b == 0xA8) return 0xB8;
  return b;
}

inline std::string Hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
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

// The trainer's on-screen keys and level items, found once.
struct TrainerControls {
  TrainerControls();
  bool IsKey(const QWidget* w) const;
  std::array<QWidget*, TForm1::KeyCount> keys{};
  std::array<TMenuItem*, TForm1::LevelCount> levels{};
};

struct Counts {
  long judged = 0, wrong = 0, exercises = 0, ticks = 0, boxes = 0;
  std::array<long, 4> keysTo{};  // key presses to the main, auto-detection, regulator and About windows
};

// What the trainer must be showing: kept by the events, read by the checks.
struct SessionModel {
  bool running = false;
  bool russian = false;
  int level = 0;  // index of the checked level item
  int errors = 0;
  int layoutChanges = 0;
  Counts counts;
  // The lines as plain strings: every target presented and every character
  // judged since Start, and whether any press found them different.
  std::string targetLine;
  std::string typedLine;
  bool red = false;
  std::size_t longest = 0;  // the longest the lines have been

  void BeginExercise(Expectation& expect);
  void EndExercise(Expectation& expect);
  // Both lines after the event: what it presented and judged, and Finish's
  // end of the target line.
  void FollowLines(const Expectation& expect);
};

// Whether the caret of a line with a selection is at the selection's end.
inline bool CaretAtSelectionEnd(const TEdit& line) {
  const auto* edit = static_cast<const QLineEdit*>(line.Widget());
  return edit->hasSelectedText() && edit->cursorPosition() != edit->selectionStart();
}

}  // namespace session
