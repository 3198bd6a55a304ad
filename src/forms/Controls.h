#pragma once
// The controls a window is made of. Each one wraps a Qt widget that the form
// library creates from the window's stored layout; the program sees only
// Windows-1251 text and the operations below.
#include <memory>

#include "Component.h"
#include "Graphics.h"

class QWidget;
class TForm;
namespace forms {
class EditText;  // qt/EditText.h
}

class TControl : public TComponent {
 public:
  TControl(AnsiString name, TForm* owner, QWidget* widget);

  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  bool Visible() const;
  void SetVisible(bool visible);
  bool Enabled() const;
  void SetEnabled(bool enabled);
  bool Focused() const;
  // Gives the control the keyboard focus of its window, once any open menu
  // closes; a control that has the focus already is announced again to a
  // screen reader.
  void SetFocus();
  // The text colour as last given, by the layout or SetFontColor. On a dark
  // palette the text shows it lightened, its hue kept, to stay readable
  // (qt/ControlColors.h); a control given none draws in the palette's colour.
  TColor FontColor() const;
  void SetFontColor(TColor color);
  // A short text under the control for a few seconds, as a tool tip: it
  // takes no focus, no clicks and no closing, and a screen reader says it
  // once. Showing the text that shows already changes nothing; HideTip takes
  // it away at once.
  void ShowTip(const AnsiString& text);
  void HideTip();
  // The text of the tip that shows, or empty.
  AnsiString ShownTip() const;

  TForm* Owner() const { return owner_; }
  // The Qt widget, for the form library and its tests.
  QWidget* Widget() const { return widget_; }

 private:
  TForm* owner_;
  QWidget* widget_;
};

class TLabel : public TControl {
 public:
  using TControl::TControl;
  AnsiString Caption() const;
  // Also resizes a label that is sized to its text.
  void SetCaption(const AnsiString& caption);
};

class TButton : public TControl {
 public:
  TButton(AnsiString name, TForm* owner, QWidget* widget);
  AnsiString Caption() const;
  void SetCaption(const AnsiString& caption);
  // Runs OnClick as a click by the user would.
  void Click();

  // With a key-press handler the button is a typing surface: every typed
  // character goes to the handler and Space or Enter never click it.
  TKeyPressEvent OnKeyPress;
  TNotifyEvent OnClick;
};

class TEdit : public TControl {
 public:
  TEdit(AnsiString name, TForm* owner, QWidget* widget);
  ~TEdit() override;
  TEdit(const TEdit&) = delete;
  TEdit& operator=(const TEdit&) = delete;
  // A read-only field keeps its whole text itself and its widget only the
  // part that shows; an editable one mirrors what its widget holds (qt/EditText.h).
  const AnsiString& Text() const;
  // Setting the old text followed by more (SetText(Text() + ...)) costs what
  // the added characters cost.
  void SetText(const AnsiString& text);
  bool ReadOnly() const;
  // Selection, counted from 0 in characters. Setting the start moves the caret
  // there and drops the selection; setting the length selects from the start,
  // cut at the end of the text.
  int SelStart() const;
  void SetSelStart(int start);
  int SelLength() const;
  void SetSelLength(int length);
  AnsiString SelText() const;
  // Replaces the selection (or inserts at the caret) and leaves the caret after it.
  void SetSelText(const AnsiString& text);

  // Runs on every change of the text, by the user or by the program.
  TNotifyEvent OnChange;

 private:
  std::unique_ptr<forms::EditText> text_;
};

class TRichEdit : public TControl {
 public:
  using TControl::TControl;
  // The lines, separated by "\n".
  AnsiString Text() const;
  void SetText(const AnsiString& text);
};

class TTrackBar : public TControl {
 public:
  TTrackBar(AnsiString name, TForm* owner, QWidget* widget);
  int Min() const;
  int Max() const;
  int Position() const;
  // Kept within Min..Max.
  void SetPosition(int position);
  int Frequency() const;

  // Runs whenever the position changes, by the user or by the program.
  TNotifyEvent OnChange;
};

class TPanel : public TControl {
 public:
  using TControl::TControl;
};

class TImage : public TControl {
 public:
  using TControl::TControl;
};
