#include "SessionModel.h"

#include <QApplication>
#include <algorithm>

namespace session {

TrainerControls::TrainerControls() {
  for (int n = 1; n <= TForm1::KeyCount; ++n)
    keys[static_cast<std::size_t>(n - 1)] = dynamic_cast<TButton&>(*Form1->FindComponent("Button" + IntToStr(n))).Widget();
  for (int n = 1; n <= TForm1::LevelCount; ++n)
    levels[static_cast<std::size_t>(n - 1)] = &dynamic_cast<TMenuItem&>(*Form1->FindComponent("YR" + IntToStr(n)));
}

bool TrainerControls::IsKey(const QWidget* w) const { return std::find(keys.begin(), keys.end(), w) != keys.end(); }

void SessionModel::BeginExercise(Expectation& expect) {
  expect.start = expect.present = true;
  expect.active = QApplication::activeWindow();
  running = true;
  errors = 0;
  ++counts.exercises;
}

void SessionModel::EndExercise(Expectation& expect) {
  expect.finish = true;
  expect.active = QApplication::activeWindow();
  running = false;
}

void SessionModel::FollowLines(const Expectation& expect) {
  if (expect.start) {
    targetLine.clear();
    typedLine.clear();
    red = false;
  }
  if (expect.judged) {
    typedLine += Form1->Label5->Caption().Bytes();
    red = red || typedLine != targetLine;
  }
  if (expect.present) targetLine += Form1->Label4->Caption().Bytes();
  // Finish presents no more targets: the one pending is not part of the line.
  if (expect.finish && !targetLine.empty()) targetLine.pop_back();
  longest = std::max({longest, targetLine.size(), typedLine.size()});
}

}  // namespace session
