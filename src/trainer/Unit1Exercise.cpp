// The exercise: Start, the tick that presents a target, the judged key press,
// and Finish with its report.
#include <cstdlib>

#include "Unit1.h"
#include "Unit3.h"
#include "platform/Beep.h"

int LevelLength = 0;

namespace {

constexpr unsigned kErrorToneHz = 144;
constexpr unsigned kErrorToneMs = 20;

// Whether the typed line equals the target line, when it did at every earlier
// key press of the exercise (the line is still green): both lines only grew
// since, the typed one by the one character just typed, so they are equal
// exactly when they are as long and end in the same character. Red stays red.
bool StillMatching(const AnsiString& typed, const AnsiString& target) {
  return typed.Length() == target.Length() && (typed.IsEmpty() || typed[typed.Length()] == target[target.Length()]);
}

}  // namespace

void TForm1::N2Click(TObject* /*Sender*/) {
  // The sound device opens in the background while the box is up, so that
  // the first wrong key sounds as promptly as the others.
  PrepareBeep();
  LevelLength = Edit3->Text().Length();
  EndLayoutHint();
  Application->MessageBox("Перед началом нажмите кнопку \"Enter\". Для завершения - пункт меню \"Закончить\""_cp,
                          "Начало тренировки"_cp, MB_ICONINFORMATION);
  Timer1->SetEnabled(true);
  Timer1->SetInterval(Form3->TrackBar1->Position() * 1000);
  Edit1->SetText("");
  Edit2->SetText("");
  Label2->SetCaption("0");
  // A red line left over from the last exercise would report a mismatch that
  // this one has not made.
  Edit2->SetFontColor(clGreen);
  Timer1Timer(Timer1);
  N2->SetEnabled(false);
  N3->SetEnabled(true);
}

void TForm1::Timer1Timer(TObject* /*Sender*/) {
  // The set may have changed since Start (a level or layout chosen meanwhile):
  // draw from its current length so that no target falls past its end.
  LevelLength = Edit3->Text().Length();
  if (LevelLength <= 0) return;
  const int position = std::rand() % LevelLength + 1;
  Edit3->SetSelStart(position - 1);
  Edit3->SetSelLength(1);
  Label4->SetCaption(Edit3->SelText());
  if (TButton* key = KeyOf(Label4->Caption())) key->SetFocus();
  Edit1->SetText(Edit1->Text() + Label4->Caption());
  Edit1->SetSelStart(Edit1->Text().Length());
}

void TForm1::Button1KeyPress(TObject* /*Sender*/, char& Key) {
  if (N2->Enabled()) return;
  // Latin by the runtime's UpCase; Cyrillic as well, so that a Russian letter
  // typed without Caps Lock counts as the capital target it is.
  Key = AnsiUpCase(UpCase(Key));
  Label5->SetCaption(AnsiString(Key));
  if (Label5->Caption() != Label4->Caption()) {
    Label2->SetCaption(IntToStr(StrToIntDef(Label2->Caption(), 0) + 1));
    Beep(kErrorToneHz, kErrorToneMs);  // handed over: the key goes on at once
  }
  WatchLayout(Key, Label5->Caption() == Label4->Caption());
  Edit2->SetText(Edit2->Text() + Label5->Caption());
  Edit2->SetSelStart(Edit2->Text().Length());
  if (Edit2->FontColor() != clRed && !StillMatching(Edit2->Text(), Edit1->Text())) Edit2->SetFontColor(clRed);
  Timer1->SetEnabled(false);
  Timer1->SetEnabled(true);
  Timer1Timer(Timer1);
}

void TForm1::N3Click(TObject* /*Sender*/) {
  Timer1->SetEnabled(false);
  EndLayoutHint();
  // The last target was presented but never answered.
  Edit1->SetSelStart(Edit1->Text().Length() - 1);
  Edit1->SetSelLength(Edit1->Text().Length());
  Edit1->SetSelText("");
  Application->MessageBox("Вы сделали "_cp + Label2->Caption() + " ошибок"_cp, "Конец"_cp, MB_ICONINFORMATION);
  if (Edit1->Text() != Edit2->Text())
    Application->MessageBox("Введенный вами текст не совпадает с нужным"_cp, "Конец"_cp, MB_ICONINFORMATION);
  N3->SetEnabled(false);
  N2->SetEnabled(true);
  // An idle trainer holds no sound stream open.
  ReleaseBeep();
}
