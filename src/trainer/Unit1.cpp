#include "Unit1.h"

#include <cstdlib>

#include "platform/InstalledFile.h"
#include "platform/OpenDocument.h"

#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"

TForm1* Form1 = nullptr;
// Created before any window and never freed: it lives as long as the process.
TStringList* KeyList = new TStringList;

void TForm1::Loaded() {
  Image1 = &Get<TImage>("Image1");
  Label1 = &Get<TLabel>("Label1");
  Label2 = &Get<TLabel>("Label2");
  Label3 = &Get<TLabel>("Label3");
  Label4 = &Get<TLabel>("Label4");
  Label5 = &Get<TLabel>("Label5");
  Label6 = &Get<TLabel>("Label6");
  Edit1 = &Get<TEdit>("Edit1");
  Edit2 = &Get<TEdit>("Edit2");
  Edit3 = &Get<TEdit>("Edit3");
  Timer1 = &Get<TTimer>("Timer1");
  MainMenu2 = &Get<TMainMenu>("MainMenu2");
  wteew1 = &Get<TMenuItem>("wteew1");
  N1 = &Get<TMenuItem>("N1");
  N2 = &Get<TMenuItem>("N2");
  N3 = &Get<TMenuItem>("N3");
  N4 = &Get<TMenuItem>("N4");
  N5 = &Get<TMenuItem>("N5");
  N6 = &Get<TMenuItem>("N6");
  N7 = &Get<TMenuItem>("N7");
  N8 = &Get<TMenuItem>("N8");
  N9 = &Get<TMenuItem>("N9");
  N10 = &Get<TMenuItem>("N10");
  N11 = &Get<TMenuItem>("N11");
  N12 = &Get<TMenuItem>("N12");
  N13 = &Get<TMenuItem>("N13");

  OnCreate = Bind(this, &TForm1::FormCreate);
  for (int n = 1; n <= KeyCount; ++n)
    Get<TButton>(("Button" + std::to_string(n)).c_str()).OnKeyPress = Bind(this, &TForm1::Button1KeyPress);
  for (int n = 1; n <= LevelCount; ++n)
    Get<TMenuItem>(("YR" + std::to_string(n)).c_str()).OnClick = Bind(this, &TForm1::YR1Click);
  Timer1->OnTimer = Bind(this, &TForm1::Timer1Timer);
  N2->OnClick = Bind(this, &TForm1::N2Click);
  N3->OnClick = Bind(this, &TForm1::N3Click);
  N12->OnClick = Bind(this, &TForm1::N12Click);
  N13->OnClick = Bind(this, &TForm1::N13Click);
  N9->OnClick = Bind(this, &TForm1::N9Click);
  N10->OnClick = Bind(this, &TForm1::N10Click);
  N5->OnClick = Bind(this, &TForm1::N5Click);
  N6->OnClick = Bind(this, &TForm1::N6Click);
  N7->OnClick = Bind(this, &TForm1::N7Click);
}

void TForm1::FormCreate(TObject* /*Sender*/) {
  KeyList->Clear();
  for (int i = 1; i <= KeyCount; ++i) {
    KeyList->Add("");
    if (auto* key = dynamic_cast<TButton*>(Form1->FindComponent("Button" + IntToStr(i))))
      KeyList->Insert(i, key->Caption());
  }
}

TButton* TForm1::KeyOf(const AnsiString& Character) const {
  const int number = KeyList->IndexOf(Character);
  if (number < 1 || number > KeyCount) return nullptr;
  return dynamic_cast<TButton*>(FindComponent("Button" + IntToStr(number)));
}

// Help: the desktop opens Help.txt of the current directory, or the installed
// one where the current directory has none; nothing is said when neither can
// be opened.
void TForm1::N5Click(TObject* /*Sender*/) {
  if (!OpenDocument("Help.txt")) OpenDocument(InstalledDataFile("Help.txt"));
}

// Exit: at once, with no question and no report.
void TForm1::N7Click(TObject* /*Sender*/) { std::exit(0); }

void TForm1::N9Click(TObject* /*Sender*/) { Form2->Show(); }
void TForm1::N10Click(TObject* /*Sender*/) { Form3->Show(); }
void TForm1::N6Click(TObject* /*Sender*/) { AboutBox->Show(); }
