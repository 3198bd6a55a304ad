// The latency benchmark's reference: the bare window doing the least that a
// typing trainer does at a key, in plain Qt Widgets. Ctrl+S shows a start
// box; after it, one of F, J and Space is lit and holds the focus. A right key
// appends its letter to one line and the next target's to the other (each
// line keeps its last 120 letters), and lights the next target; a wrong key
// counts an error. There is no tone: what it shows is the toolkit's own way
// from a key to the pixels.
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QShortcut>
#include <array>
#include <cstdlib>

#include "BareWindow.h"

namespace {

class Typing : public QObject {
 public:
  explicit Typing(BareWindow& bare) : bare_(bare) {
    for (BareKey* key : bare.keys) {
      if (key->text() == QLatin1String("F")) targets_[0] = key;
      if (key->text() == QLatin1String("J")) targets_[1] = key;
      if (key->text() == QLatin1String(" ")) targets_[2] = key;
    }
    auto* start = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), &bare.window);
    connect(start, &QShortcut::activated, this, [this] {
      QMessageBox::information(&bare_.window, QStringLiteral("Начало"), QStringLiteral("Enter: начать"));
      Light(Next());
    });
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (lit_ == nullptr || event->type() != QEvent::KeyPress) return false;
    const QString typed = static_cast<QKeyEvent*>(event)->text();
    if (typed.isEmpty()) return false;
    if (typed.compare(lit_->text(), Qt::CaseInsensitive) == 0) {
      BareKey* next = Next();
      Append(bare_.typed, typed);
      Append(bare_.targets, next->text());
      Light(next);
    } else {
      bare_.errors->setNum(++errors_);
    }
    return true;
  }

 private:
  // Only the end of a line is kept, a little more than the field shows, as
  // any trainer would do: QLineEdit lays out and draws all that it holds.
  static void Append(QLineEdit* line, const QString& letter) {
    constexpr qsizetype kKept = 120;
    QString text = line->text() + letter;
    if (text.size() > kKept) text.remove(0, text.size() - kKept);
    line->setText(text);
  }

  BareKey* Next() const { return targets_[static_cast<std::size_t>(std::rand()) % targets_.size()]; }

  void Light(BareKey* key) {
    if (lit_ != nullptr) {
      lit_->lit = false;
      lit_->update();
    }
    lit_ = key;
    key->lit = true;
    key->setFocus();
    key->update();
  }

  BareWindow& bare_;
  std::array<BareKey*, 3> targets_{};
  BareKey* lit_ = nullptr;
  int errors_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  BareWindow bare;
  Typing typing(bare);
  return QApplication::exec();
}
