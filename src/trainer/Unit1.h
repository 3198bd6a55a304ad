#pragma once
// The main window: status row, target and typed lines, the on-screen keyboard,
// the menu, and the key list that turns a character into its on-screen key.
#include "forms/Forms.h"
#include "forms/StringList.h"
#include "LevelPairs.h"

class TForm1 : public TForm {
 public:
  TForm1() : TForm("Form1") {}

  TImage* Image1 = nullptr;
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TLabel* Label4 = nullptr;
  TLabel* Label5 = nullptr;
  TLabel* Label6 = nullptr;
  TEdit* Edit1 = nullptr;
  TEdit* Edit2 = nullptr;
  TEdit* Edit3 = nullptr;
  TTimer* Timer1 = nullptr;
  TMainMenu* MainMenu2 = nullptr;
  TMenuItem* wteew1 = nullptr;
  TMenuItem* N1 = nullptr;
  TMenuItem* N2 = nullptr;
  TMenuItem* N3 = nullptr;
  TMenuItem* N4 = nullptr;
  TMenuItem* N5 = nullptr;
  TMenuItem* N6 = nullptr;
  TMenuItem* N7 = nullptr;
  TMenuItem* N8 = nullptr;
  TMenuItem* N9 = nullptr;
  TMenuItem* N10 = nullptr;
  TMenuItem* N11 = nullptr;
  TMenuItem* N12 = nullptr;
  TMenuItem* N13 = nullptr;

  void FormCreate(TObject* Sender);                  // the window is made
  void Button1KeyPress(TObject* Sender, char& Key);  // a letter typed on the keyboard
  void Timer1Timer(TObject* Sender);                 // the pace ran out: the next target
  void N2Click(TObject* Sender);                     // "Начать"
  void N3Click(TObject* Sender);                     // "Закончить"
  void YR1Click(TObject* Sender);                    // one of the 23 rows of "Уровень"
  void N12Click(TObject* Sender);                    // "Английская"
  void N13Click(TObject* Sender);                    // "Русская"
  void N9Click(TObject* Sender);                     // "Автоопределние"
  void N10Click(TObject* Sender);                    // "Уровень" of "Скорость": the regulator
  void N5Click(TObject* Sender);                     // "Помощь"
  void N6Click(TObject* Sender);                     // "О программе"
  void N7Click(TObject* Sender);                     // "Выход"

  // The on-screen key that carries `Character`: the key numbered by the lowest
  // KeyList index holding it (case ignored), when that index is 1..71.
  TButton* KeyOf(const AnsiString& Character) const;

  static constexpr int KeyCount = 71;
  static constexpr int LevelCount = kLevelCount;

 protected:
  const TFormLayout& StoredLayout() const override;
  void Loaded() override;

 private:
  // The hint to switch the keyboard's layout: shown under the typed line when
  // three key presses in a row are letters of the other alphabet than the
  // layout's, taken away by a right key or a letter of the layout's alphabet.
  // Anything but a letter breaks the run.
  void WatchLayout(char Key, bool Right);
  // At Start and Finish: no run, no hint.
  void EndLayoutHint();
  int OtherAlphabetRun = 0;

  // Relabels the layout keys, extends KeyList, and sets the level captions and
  // the level 1 set of the layout switched to.
  void SwitchLayout(bool toRussian);
};

// The caption of a letter key in the other layout: only the first character is
// read (ERangeError for an empty caption) and the result has one character.
AnsiString SwapLayoutChar(AnsiString Caption);

extern TForm1* Form1;
// The length of the level character set at the last draw.
extern int LevelLength;
// Entry n is the caption of Button<n>; filled by FormCreate, grown by layout switches.
extern TStringList* KeyList;
